#include "crypto/aes/kernels/bitsliced.h"

// The S-box inverts in GF(256), which costs little once that field is written over GF(16):
//
//     GF(16)  = GF(2)[w]  / (w^4 + w + 1)        w is the AES byte 5C
//     GF(256) = GF(16)[y] / (y^2 + y + w^3)      y is the AES byte A2
//
// An element of this tower is high * y + low, and its bits stand for 1, w, w^2, w^3, y, ... y w^3.

namespace vexlo::aes {
namespace {

/// A linear map of bytes, as the images of the bits 0 to 7.
using Matrix = std::array<std::uint8_t, 8>;

constexpr std::uint8_t image(const Matrix& matrix, unsigned byte) {
    std::uint8_t sum = 0;
    for (unsigned bit = 0; bit < 8; ++bit) sum ^= (byte >> bit & 1) * matrix[bit];
    return sum;
}

constexpr Matrix compose(const Matrix& outer, Matrix inner) {
    for (std::uint8_t& column : inner) column = image(outer, column);
    return inner;
}

constexpr Matrix inverse(const Matrix& matrix) {
    Matrix result{};
    for (unsigned bit = 0; bit < 8; ++bit) {
        while (image(matrix, result[bit]) != 1U << bit) ++result[bit];
    }
    return result;
}

constexpr Matrix from_tower = {0x01, 0x5C, 0xE0, 0x50, 0xA2, 0x02, 0xB8, 0xDB};
constexpr Matrix to_tower = inverse(from_tower);

// The affine step of FIPS 197, 5.1.1.
constexpr Matrix affine = {0x1F, 0x3E, 0x7C, 0xF8, 0xF1, 0xE3, 0xC7, 0x8F};
constexpr std::uint8_t affine_constant = 0x63;

/// Unrolled, this leaves one XOR for each bit of the matrix that is set.
template <Matrix Map, std::uint8_t Constant = 0>
Planes map_bytes(const Planes& planes) {
    Planes result;
#pragma GCC unroll 8
    for (unsigned row = 0; row < 8; ++row) {
        std::uint64_t sum = Constant >> row & 1 ? ~std::uint64_t{0} : 0;
#pragma GCC unroll 8
        for (unsigned column = 0; column < 8; ++column) {
            if (Map[column] >> row & 1) sum ^= planes[column];
        }
        result[row] = sum;
    }
    return result;
}

/// 64 elements of GF(16).
using Nibbles = std::array<std::uint64_t, 4>;

inline Nibbles multiply(const Nibbles& a, const Nibbles& b) {
    std::uint64_t p[7] = {};
    for (unsigned i = 0; i < 4; ++i) {
        for (unsigned j = 0; j < 4; ++j) p[i + j] ^= a[i] & b[j];
    }
    return {p[0] ^ p[4], p[1] ^ p[4] ^ p[5], p[2] ^ p[5] ^ p[6], p[3] ^ p[6]};
}

inline Nibbles square(const Nibbles& a) {
    return {a[0] ^ a[2], a[2], a[1] ^ a[3], a[3]};
}

/// a^14, which also takes zero to zero.
inline Nibbles invert(const Nibbles& a) {
    const Nibbles a2 = square(a);
    return multiply(square(square(multiply(a2, a))), a2);
}

/// The conjugate, high * y + high + low, divided by the norm.
inline Planes invert(const Planes& a) {
    constexpr Nibbles w3 = {0, 0, 0, ~std::uint64_t{0}};
    const Nibbles low = {a[0], a[1], a[2], a[3]};
    const Nibbles high = {a[4], a[5], a[6], a[7]};
    const Nibbles scale = invert(multiply(square(high), w3) ^ multiply(low, high ^ low));
    const Nibbles l = multiply(high ^ low, scale);
    const Nibbles h = multiply(high, scale);
    return {l[0], l[1], l[2], l[3], h[0], h[1], h[2], h[3]};
}

/// Exchanges bit b of each byte of word w with bit w of the same byte of word b.
void transpose(Planes& words) {
    constexpr std::uint64_t masks[] = {0x5555'5555'5555'5555, 0x3333'3333'3333'3333,
                                       0x0F0F'0F0F'0F0F'0F0F};
    for (unsigned level = 0; level < 3; ++level) {
        const unsigned distance = 1U << level;
        for (unsigned w = 0; w < 8; ++w) {
            if (w & distance) continue;
            const std::uint64_t swapped =
                (words[w] >> distance ^ words[w + distance]) & masks[level];
            words[w] ^= swapped << distance;
            words[w + distance] ^= swapped;
        }
    }
}

}  // namespace

Planes slice(ByteView bytes) {
    Planes planes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        planes[i % 8] |= std::uint64_t{bytes[i]} << i / 8 * 8;
    transpose(planes);
    return planes;
}

void unslice(Planes planes, ByteSpan bytes) {
    transpose(planes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = planes[i % 8] >> i / 8 * 8;
}

[[gnu::flatten]] void sub_bytes(Planes& planes) {
    planes = map_bytes<compose(affine, from_tower), affine_constant>(
        invert(map_bytes<to_tower>(planes)));
}

[[gnu::flatten]] void inv_sub_bytes(Planes& planes) {
    constexpr Matrix undo_affine = compose(to_tower, inverse(affine));
    planes = map_bytes<from_tower>(
        invert(map_bytes<undo_affine, image(undo_affine, affine_constant)>(planes)));
}

}  // namespace vexlo::aes
