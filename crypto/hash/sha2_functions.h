/*
 * Gives the bit-mixing steps of SHA-2 as templates over the word type, then binds their rotation
 * and shift counts in overloads for 32-bit and 64-bit words. The two sets share their names, so
 * the type of the argument alone picks the counts. The functions with a width in their name
 * forward to these and convert the arguments to that width first.
 */
#pragma once

#include <bit>
#include <cstdint>

/// The logical functions of FIPS 180-4, 4.1.2 and 4.1.3.
namespace vexlo {

namespace sha2 {

// Chooses bit by bit: y where x has a 1, z where it has a 0. With x = 1100, y = 1010 and z = 0110,
// y ^ z is 1100, the mask keeps 1100, and the last XOR gives 1010.
template <class Word>
constexpr Word ch(Word x, Word y, Word z) {
    return z ^ (x & (y ^ z));
}

/// The `x ^ y` of one round is the `y ^ z` of the next, which saves an operation.
template <class Word>
constexpr Word maj(Word x, Word y, Word z) {
    // Where y and z agree the mask is 0 and y stands; where they differ, x has the casting vote.
    // For x = 1, y = 0, z = 1 this is 0 ^ (1 & 1) = 1.
    return y ^ ((x ^ y) & (y ^ z));
}

template <class Word>
constexpr Word big_sigma(Word x, int first, int second, int third) {
    return std::rotr(x, first) ^ std::rotr(x, second) ^ std::rotr(x, third);
}

// The third term is a shift, not a rotation, so low bits drop out: `small_sigma0` of the 32-bit
// word 1 sets bits 25 and 14 only.
template <class Word>
constexpr Word small_sigma(Word x, int first, int second, int shift) {
    return std::rotr(x, first) ^ std::rotr(x, second) ^ (x >> shift);
}

// clang-format off
constexpr std::uint32_t big_sigma0(std::uint32_t x)   { return big_sigma(x, 2, 13, 22); }
constexpr std::uint32_t big_sigma1(std::uint32_t x)   { return big_sigma(x, 6, 11, 25); }
constexpr std::uint32_t small_sigma0(std::uint32_t x) { return small_sigma(x, 7, 18, 3); }
constexpr std::uint32_t small_sigma1(std::uint32_t x) { return small_sigma(x, 17, 19, 10); }

// A plain `int` argument converts equally well to both widths, so such a call is ambiguous and
// does not compile.
constexpr std::uint64_t big_sigma0(std::uint64_t x)   { return big_sigma(x, 28, 34, 39); }
constexpr std::uint64_t big_sigma1(std::uint64_t x)   { return big_sigma(x, 14, 18, 41); }
constexpr std::uint64_t small_sigma0(std::uint64_t x) { return small_sigma(x, 1, 8, 7); }
constexpr std::uint64_t small_sigma1(std::uint64_t x) { return small_sigma(x, 19, 61, 6); }
// clang-format on

}  // namespace sha2

// The same functions, each under a name that fixes its width.

constexpr std::uint32_t sha256_ch(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return sha2::ch(x, y, z);
}
constexpr std::uint32_t sha256_maj(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return sha2::maj(x, y, z);
}
constexpr std::uint32_t sha256_big_sigma0(std::uint32_t x) {
    return sha2::big_sigma0(x);
}
constexpr std::uint32_t sha256_big_sigma1(std::uint32_t x) {
    return sha2::big_sigma1(x);
}
constexpr std::uint32_t sha256_small_sigma0(std::uint32_t x) {
    return sha2::small_sigma0(x);
}
constexpr std::uint32_t sha256_small_sigma1(std::uint32_t x) {
    return sha2::small_sigma1(x);
}

constexpr std::uint64_t sha512_ch(std::uint64_t x, std::uint64_t y, std::uint64_t z) {
    return sha2::ch(x, y, z);
}
constexpr std::uint64_t sha512_maj(std::uint64_t x, std::uint64_t y, std::uint64_t z) {
    return sha2::maj(x, y, z);
}
constexpr std::uint64_t sha512_big_sigma0(std::uint64_t x) {
    return sha2::big_sigma0(x);
}
constexpr std::uint64_t sha512_big_sigma1(std::uint64_t x) {
    return sha2::big_sigma1(x);
}
constexpr std::uint64_t sha512_small_sigma0(std::uint64_t x) {
    return sha2::small_sigma0(x);
}
constexpr std::uint64_t sha512_small_sigma1(std::uint64_t x) {
    return sha2::small_sigma1(x);
}

}  // namespace vexlo
