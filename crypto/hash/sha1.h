#pragma once

#include "crypto/base/status.h"
#include "crypto/hash/BlockHash.h"
#include "crypto/hash/sha2_functions.h"

/// SHA-1 (FIPS 180-4). Collisions can be made: it is here to read what older RSA keys signed and
/// encrypted.
namespace vexlo {

struct Sha1Algorithm {
    static constexpr std::array<std::uint32_t, 5> initial_state{0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                                                0x10325476, 0xC3D2E1F0};
    static constexpr std::size_t digest_size = 20;
    static void Compress(std::uint32_t* state, ByteView blocks);
};

/// For a message that comes in pieces.
using Sha1 = BlockHash<Sha1Algorithm>;

/// Writes the 20 bytes of the digest, which may overlap the message. Always succeeds.
crypto_status sha1_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* output);

inline constexpr unsigned sha1_rounds = 80;

/// Writes the constant of each of the rounds.
void sha1_init_k(std::uint32_t* k);

/// The constant of round `t`, from 0 to 79.
constexpr std::uint32_t sha1_constant(unsigned t) {
    constexpr std::uint32_t constants[] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    return constants[t / 20];
}

constexpr std::uint32_t sha1_rotl(std::uint32_t x, int count) {
    return std::rotl(x, count);
}

constexpr std::uint32_t sha1_parity(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}

/// The function of round `t`, from 0 to 79.
constexpr std::uint32_t sha1_f(std::uint32_t x, std::uint32_t y, std::uint32_t z, unsigned t) {
    if (t < 20) return sha256_ch(x, y, z);
    if (t >= 40 && t < 60) return sha256_maj(x, y, z);
    return sha1_parity(x, y, z);
}

}  // namespace vexlo
