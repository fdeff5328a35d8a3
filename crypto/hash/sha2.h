#pragma once

#include "crypto/base/status.h"
#include "crypto/hash/BlockHash.h"
#include "crypto/hash/sha2_constants.h"
#include "crypto/hash/sha2_functions.h"

/// SHA-256, SHA-384 and SHA-512 (FIPS 180-4) and their HMAC. `bits` is 256, 384 or 512, or the
/// result is `status::sha2_bad_size`. An output has `bits` / 8 bytes, may overlap the input, and is
/// left untouched on failure.
namespace vexlo {

namespace sha2 {

struct Algorithm256 {
    static constexpr auto initial_state = initial256;
    static constexpr std::size_t digest_size = 32;
    static void Compress(std::uint32_t* state, ByteView blocks,
                         const std::uint32_t* k = k256.data());
};

struct Algorithm512 {
    static constexpr auto initial_state = initial512;
    static constexpr std::size_t digest_size = 64;
    static void Compress(std::uint64_t* state, ByteView blocks,
                         const std::uint64_t* k = k512.data());
};

struct Algorithm384 : Algorithm512 {
    static constexpr auto initial_state = initial384;
    static constexpr std::size_t digest_size = 48;
};

}  // namespace sha2

// For a message that comes in pieces.
using Sha256 = BlockHash<sha2::Algorithm256>;
using Sha384 = BlockHash<sha2::Algorithm384>;
using Sha512 = BlockHash<sha2::Algorithm512>;

/// Calls `action` with a new core of the size `bits`, and passes on the status that it gives.
template <class Action>
[[nodiscard]] crypto_status with_sha2(std::uint32_t bits, const Action& action) {
    switch (bits) {
        case 256: return action(Sha256());
        case 384: return action(Sha384());
        case 512: return action(Sha512());
        default: return status::sha2_bad_size;
    }
}

/// Refuses a null pointer first, even for an empty message: `status::sha2_null_pointer`.
[[nodiscard]] crypto_status sha2_hash(const std::uint8_t* message, std::size_t length,
                                      std::uint32_t bits, std::uint8_t* output);

// These three always succeed.
crypto_status sha256_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* output);
crypto_status sha384_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* output);
crypto_status sha512_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* output);

/// A file that cannot be opened, or read to its end, gives `status::sha2_file_unreadable`.
[[nodiscard]] crypto_status sha2_hash_file(const char* path, std::uint32_t bits,
                                           std::uint8_t* output);
[[nodiscard]] crypto_status sha256_hash_file(const char* path, std::uint8_t* output);
[[nodiscard]] crypto_status sha384_hash_file(const char* path, std::uint8_t* output);
[[nodiscard]] crypto_status sha512_hash_file(const char* path, std::uint8_t* output);

/// Only an empty message or key may be null; any other null pointer gives
/// `status::sha2_null_pointer`.
[[nodiscard]] crypto_status hmac_sha2(const std::uint8_t* message, std::size_t message_length,
                                      const std::uint8_t* key, std::size_t key_length,
                                      std::uint32_t bits, std::uint8_t* output);

/// Gives `status::sha2_hmac_mismatch` unless the `bits` / 8 bytes at `tag` are the HMAC, and takes
/// the same time wherever they differ.
[[nodiscard]] crypto_status hmac_sha2_verify(const std::uint8_t* message,
                                             std::size_t message_length, const std::uint8_t* key,
                                             std::size_t key_length, std::uint32_t bits,
                                             const std::uint8_t* tag);

// For a caller that pads and counts by itself.

/// Writes the 64 round constants.
void sha256_init_k(std::uint32_t* k);
/// Writes the 80 round constants, which SHA-384 shares.
void sha512_init_k(std::uint64_t* k);

/// Folds a block of 64 bytes into the eight words of `state`.
void sha256_compress(const std::uint8_t* block, const std::uint32_t* k, std::uint32_t* state);
/// The same for a block of 128 bytes. The two compute the same thing.
void sha384_compress(const std::uint8_t* block, const std::uint64_t* k, std::uint64_t* state);
void sha512_compress(const std::uint8_t* block, const std::uint64_t* k, std::uint64_t* state);

}  // namespace vexlo
