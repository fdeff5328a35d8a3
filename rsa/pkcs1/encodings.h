#pragma once

#include "bignum/bignum.h"
#include "rsa/pkcs1/digests.h"

/// The four message encodings of RFC 8017. A message buffer has its least significant byte first:
/// it is the standard's M reversed. k is keybits / 8.
///
/// An encoder writes the low digits of `encoded` and raises its count to cover them; on failure it
/// leaves it untouched. A decoder or verifier takes its number as exactly the block's length, and
/// makes every check before it answers, so that neither the code nor the time tells which one
/// failed. A block that is longer than a `bn_number` gives `rsa_bad_length`. No pointer is tested.
namespace vexlo {

/// EME-PKCS1-v1_5 (7.2.1). More than k - 11 bytes give `pkcs1_message_too_long`.
[[nodiscard]] crypto_status pkcs1_eme_v15_encode(const std::uint8_t* message,
                                                 std::uint32_t message_length, bn_number* encoded,
                                                 std::uint32_t keybits);

/// Writes k + 1 bytes: the message, then zeros. A malformed block gives `rsa_decryption_failed`
/// and only zeros.
[[nodiscard]] crypto_status pkcs1_eme_v15_decode(const bn_number& encoded, std::uint8_t* message,
                                                 std::uint32_t keybits);

/// EME-OAEP (7.1.1), with `hash` for the label and for MGF1. The seed's top bit is always set.
/// More than k - 2 hLen - 2 bytes give `oaep_message_too_long`; then SHA-1 gives `sha1_refused`.
[[nodiscard]] crypto_status oaep_encode(const std::uint8_t* message, std::uint32_t message_length,
                                        bn_number* encoded, const char* label,
                                        std::uint32_t keybits, hash_id hash);

/// Writes the message and one zero byte, at most k - 2 hLen - 1 bytes in all. A malformed block, or
/// a label of more than 32 characters, gives `rsa_decryption_failed` and an empty message.
[[nodiscard]] crypto_status oaep_decode(const bn_number& encoded, std::uint8_t* message,
                                        const char* label, std::uint32_t keybits, hash_id hash);

/// EMSA-PKCS1-v1_5 (9.2) in `em_len` bytes. A block with room for fewer than eight bytes of padding
/// gives `rsa_bad_length`.
[[nodiscard]] crypto_status pkcs1_emsa_v15_encode(const std::uint8_t* message,
                                                  std::uint32_t message_length,
                                                  std::uint32_t em_len, bn_number* encoded,
                                                  hash_id hash);

/// Gives `rsa_signature_mismatch` unless `encoded` is the encoding of the message.
[[nodiscard]] crypto_status pkcs1_emsa_v15_verify(const std::uint8_t* message,
                                                  std::uint32_t message_length,
                                                  const bn_number& encoded, std::uint32_t em_len,
                                                  hash_id hash);

/// EMSA-PSS (9.1.1) in `em_bits` bits, with `hash` throughout. The salt's top bit is always set.
/// SHA-1 gives `sha1_refused`, and a salt that does not fit `pss_encoding_failed`.
[[nodiscard]] crypto_status pss_encode(const std::uint8_t* message, std::uint32_t message_length,
                                       std::uint32_t em_bits, bn_number* encoded, hash_id hash,
                                       std::uint32_t salt_len);

/// Gives `rsa_signature_mismatch` unless `encoded` is an encoding of the message with a salt of
/// exactly `salt_len` bytes.
[[nodiscard]] crypto_status pss_verify(const std::uint8_t* message, std::uint32_t message_length,
                                       const bn_number& encoded, std::uint32_t em_bits,
                                       hash_id hash, std::uint32_t salt_len);

}  // namespace vexlo
