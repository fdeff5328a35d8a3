#pragma once

#include "crypto/base/status.h"
#include "crypto/hash/Sponge.h"

/// SHA-3 and SHAKE (FIPS 202) and their HMAC. An output has `bits` / 8 or `output_bits` / 8 bytes,
/// may overlap the input, and is left untouched on failure. An empty input may be null.
namespace vexlo {

/// Any other `bits`, like a negative `output_bits`, gives `status::sha3_bad_size`.
[[nodiscard]] constexpr bool is_sha3_size(int bits) {
    return bits == 224 || bits == 256 || bits == 384 || bits == 512;
}

/// The version is the capacity: 256 selects SHAKE128, 512 selects SHAKE256. Any other gives
/// `status::sha3_bad_version`.
[[nodiscard]] constexpr bool is_shake_version(int version) {
    return version == 256 || version == 512;
}

/// Any member of the family, with rate and capacity in bits. Writes nothing unless they add up to
/// 1600 and the rate is one or more whole bytes.
void keccak_sponge(std::uint32_t rate, std::uint32_t capacity, const std::uint8_t* input,
                   std::uint64_t input_length, std::uint8_t suffix, std::uint8_t* output,
                   std::uint64_t output_length);

void sha3_224(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output);
void sha3_256(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output);
void sha3_384(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output);
void sha3_512(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output);

/// `output_length` is in bytes.
void shake128(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output,
              std::size_t output_length);
void shake256(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output,
              std::size_t output_length);

[[nodiscard]] crypto_status sha3_hash(const std::uint8_t* input, std::size_t input_length, int bits,
                                      std::uint8_t* output);
[[nodiscard]] crypto_status shake_hash(const std::uint8_t* input, std::size_t input_length,
                                       int output_bits, int version, std::uint8_t* output);

/// Refuses a null pointer first: `status::sha3_null_pointer`. A file that cannot be opened, or
/// read to its end, gives `status::sha3_file_unreadable`.
[[nodiscard]] crypto_status sha3_file_hash(const char* path, int bits, std::uint8_t* output);
/// The same with any capacity that passes `Sponge::IsCapacity`, or else `status::sha3_bad_rate`.
[[nodiscard]] crypto_status shake_file_hash(const char* path, int output_bits, int capacity,
                                            std::uint8_t* output);

[[nodiscard]] crypto_status hmac_sha3(const std::uint8_t* message, std::size_t message_length,
                                      const std::uint8_t* key, std::size_t key_length, int bits,
                                      std::uint8_t* output);
/// No standard defines this one. The block has 168 bytes in both versions, and the inner digest
/// and a hashed key are as long as the output; such a key is cut to the block.
[[nodiscard]] crypto_status hmac_shake(const std::uint8_t* message, std::size_t message_length,
                                       const std::uint8_t* key, std::size_t key_length,
                                       int output_bits, int version, std::uint8_t* output);

/// These give `status::sha3_hmac_mismatch` unless the bytes at `tag`, as many as the output would
/// have, are the HMAC. They take the same time wherever the bytes differ.
[[nodiscard]] crypto_status hmac_sha3_verify(const std::uint8_t* message,
                                             std::size_t message_length, const std::uint8_t* key,
                                             std::size_t key_length, int bits,
                                             const std::uint8_t* tag);
[[nodiscard]] crypto_status hmac_shake_verify(const std::uint8_t* message,
                                              std::size_t message_length, const std::uint8_t* key,
                                              std::size_t key_length, int output_bits, int version,
                                              const std::uint8_t* tag);

}  // namespace vexlo
