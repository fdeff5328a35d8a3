#pragma once

#include "crypto/base/status.h"
#include "rsa/key_sizes.h"
#include "rsa/pkcs1/digests.h"

/// The schemes of RFC 8017 over byte buffers. Every buffer, the message too, has its least
/// significant byte first: it is the standard's octet string reversed.
///
/// With k = keybits / 8, `n`, `d`, a ciphertext `c` and a signature `s` have k bytes, and `e` has
/// 32. `constant_time`, when not 0, selects the constant-time primitive. Each entry gives
/// `rsa_null_pointer` for a null pointer, then `rsa_bad_key_size` unless `rsa_is_key_size`, and
/// otherwise the status of its encoding (encodings.h) or primitive.
namespace vexlo {

/// As `rsa_generate_key_pair`.
[[nodiscard]] crypto_status rsa_generate_keys(std::uint32_t keybits, std::uint8_t* n,
                                              std::uint8_t* e, std::uint8_t* d);

/// Write the k bytes of the ciphertext to `out`, which is left untouched on failure.
[[nodiscard]] crypto_status rsa_encrypt_pkcs1_v15(const std::uint8_t* m, std::uint32_t m_len,
                                                  std::uint8_t* out, const std::uint8_t* n,
                                                  const std::uint8_t* e, std::uint32_t keybits,
                                                  std::uint8_t constant_time);
[[nodiscard]] crypto_status rsa_encrypt_oaep(const std::uint8_t* m, std::uint32_t m_len,
                                             const char* label, std::uint8_t* out,
                                             const std::uint8_t* n, const std::uint8_t* e,
                                             std::uint32_t keybits, std::uint8_t constant_time,
                                             hash_id hash);

/// Write the message and a zero byte to `out`, which has room for k + 1 bytes.
/// A ciphertext that is not below the modulus gives `rsa_decryption_failed`.
[[nodiscard]] crypto_status rsa_decrypt_pkcs1_v15(const std::uint8_t* c, std::uint8_t* out,
                                                  const std::uint8_t* n, const std::uint8_t* d,
                                                  std::uint32_t keybits,
                                                  std::uint8_t constant_time);
[[nodiscard]] crypto_status rsa_decrypt_oaep(const std::uint8_t* c, const char* label,
                                             std::uint8_t* out, const std::uint8_t* n,
                                             const std::uint8_t* d, std::uint32_t keybits,
                                             std::uint8_t constant_time, hash_id hash);

/// Write the k bytes of the signature to `out`, which is left untouched on failure.
[[nodiscard]] crypto_status rsa_sign_pkcs1_v15(const std::uint8_t* m, std::uint32_t m_len,
                                               std::uint8_t* out, const std::uint8_t* n,
                                               const std::uint8_t* d, std::uint32_t keybits,
                                               std::uint8_t constant_time, hash_id hash);
[[nodiscard]] crypto_status rsa_sign_pss(const std::uint8_t* m, std::uint32_t m_len,
                                         std::uint8_t* out, const std::uint8_t* n,
                                         const std::uint8_t* d, std::uint32_t keybits,
                                         std::uint8_t constant_time, hash_id hash,
                                         std::uint32_t salt_len);

/// Give 0 for a valid signature and `rsa_signature_mismatch` for any other, also for one that is
/// not below the modulus.
[[nodiscard]] crypto_status rsa_verify_pkcs1_v15(const std::uint8_t* m, std::uint32_t m_len,
                                                 const std::uint8_t* s, const std::uint8_t* n,
                                                 const std::uint8_t* e, std::uint32_t keybits,
                                                 std::uint8_t constant_time, hash_id hash);
[[nodiscard]] crypto_status rsa_verify_pss(const std::uint8_t* m, std::uint32_t m_len,
                                           const std::uint8_t* s, const std::uint8_t* n,
                                           const std::uint8_t* e, std::uint32_t keybits,
                                           std::uint8_t constant_time, hash_id hash,
                                           std::uint32_t salt_len);

}  // namespace vexlo
