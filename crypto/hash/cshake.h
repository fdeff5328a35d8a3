#pragma once

#include <cstdint>

#include "crypto/base/status.h"

/// cSHAKE, KMAC and TupleHash (SP 800-185) and the encodings that they share. `version` is 256 for
/// the 128-bit variants or 512 for the 256-bit ones; any other gives `status::sha3_bad_size` and
/// leaves the output untouched. An output has `output_bits` / 8 bytes and may overlap the inputs.
/// Lengths are in bytes unless named otherwise, and an empty string may be null.
namespace vexlo {

/// With an empty customisation and an empty function name, this is SHAKE.
[[nodiscard]] crypto_status cshake_core(const std::uint8_t* message, std::uint64_t message_length,
                                        std::uint64_t output_bits, const std::uint8_t* custom,
                                        std::uint64_t custom_length, const std::uint8_t* name,
                                        std::uint64_t name_length, std::uint8_t* output,
                                        int version);

/// `cshake_core` with no function name.
[[nodiscard]] crypto_status cshake_hash(const std::uint8_t* message, std::uint64_t message_length,
                                        std::uint64_t output_bits, const std::uint8_t* custom,
                                        std::uint64_t custom_length, std::uint8_t* output,
                                        int version);

[[nodiscard]] crypto_status kmac_hash(const std::uint8_t* key, std::uint64_t key_length,
                                      const std::uint8_t* message, std::uint64_t message_length,
                                      std::uint64_t output_bits, const std::uint8_t* custom,
                                      std::uint64_t custom_length, std::uint8_t* output,
                                      int version);

[[nodiscard]] crypto_status tuple_hash(const std::uint8_t* const* items,
                                       const std::uint64_t* item_lengths, std::uint64_t count,
                                       std::uint64_t output_bits, const std::uint8_t* custom,
                                       std::uint64_t custom_length, std::uint8_t* output,
                                       int version);

/// Write the one to eight bytes of `x`, most significant first, with their number before (left) or
/// behind (right) them. Give the number of bytes written.
std::uint64_t left_encode(std::uint64_t x, std::uint8_t* output);
std::uint64_t right_encode(std::uint64_t x, std::uint8_t* output);

/// Writes `left_encode(bit_length)` and `bit_length` / 8 bytes of `string`. Gives the number of
/// bytes written.
std::uint64_t encode_string(const std::uint8_t* string, std::uint64_t bit_length,
                            std::uint8_t* output);

/// Enough room for `encode_string` of `length` bytes.
[[nodiscard]] std::uint64_t encoded_string_size(std::uint64_t length);

/// Puts `left_encode(w)` before the `length` bytes in `buffer`, and zeros behind them up to a
/// multiple of `w`, which must not be 0. Gives the new size in bits.
std::uint64_t bytepad(std::uint8_t* buffer, std::uint64_t length, std::uint64_t w);

/// The number of bits that cSHAKE absorbs for strings of these lengths, with blocks of `w` bytes.
[[nodiscard]] std::uint64_t cshake_input_bits(std::uint64_t message_length,
                                              std::uint64_t custom_length,
                                              std::uint64_t name_length, std::uint64_t w);

}  // namespace vexlo
