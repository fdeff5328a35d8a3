#pragma once

#include <cstddef>
#include <string>

namespace vexlo {

/// The result of a low-level routine: 0, or one of the negative codes in `status`.
using crypto_status = int;

/// In every group, the codes that end in 01, 02 and 03 mean a null pointer, a failed allocation
/// and a file that does not open.
namespace status {

inline constexpr crypto_status ok = 0;

// Big numbers and random bytes.
inline constexpr crypto_status null_pointer = -1;
inline constexpr crypto_status decrement_of_zero = -5;
inline constexpr crypto_status division_by_zero = -7;
inline constexpr crypto_status zero_modulus = -8;
inline constexpr crypto_status not_invertible = -10;
inline constexpr crypto_status barrett_operand_too_long = -11;
inline constexpr crypto_status random_failed = -12;
inline constexpr crypto_status result_too_long = -13;
inline constexpr crypto_status modulus_too_long = -14;
inline constexpr crypto_status negative_difference = -15;
inline constexpr crypto_status even_modulus = -16;
inline constexpr crypto_status wrong_barrett_constant = -17;

// Texts and their encodings.
inline constexpr crypto_status invalid_hexa = -20;
inline constexpr crypto_status invalid_base32 = -21;
inline constexpr crypto_status invalid_base64 = -22;
inline constexpr crypto_status invalid_base64url = -23;
inline constexpr crypto_status character_without_byte = -24;
inline constexpr crypto_status unpaired_surrogate = -25;

// SHA-1 and SHA-2.
inline constexpr crypto_status sha2_null_pointer = -101;
inline constexpr crypto_status sha2_file_unreadable = -103;
inline constexpr crypto_status sha2_bad_size = -104;
inline constexpr crypto_status sha2_message_too_long = -105;  ///< Reserved: nothing gives it.
inline constexpr crypto_status sha2_hmac_mismatch = -106;
inline constexpr crypto_status sha1_refused = -107;

// AES and AES-GCM.
inline constexpr crypto_status gcm_tag_mismatch = -200;
inline constexpr crypto_status aes_missing_iv = -204;
inline constexpr crypto_status aes_partial_block = -205;
inline constexpr crypto_status aes_bad_padding = -206;
inline constexpr crypto_status gcm_message_too_long = -207;

// RSA.
inline constexpr crypto_status rsa_bad_key_size = -300;
inline constexpr crypto_status rsa_null_pointer = -301;
inline constexpr crypto_status rsa_allocation_failed = -302;
inline constexpr crypto_status rsa_bad_length = -304;
inline constexpr crypto_status oaep_label_too_long = -313;  ///< Reserved: nothing gives it.
inline constexpr crypto_status rsa_decryption_failed = -314;
inline constexpr crypto_status pss_encoding_failed = -315;
inline constexpr crypto_status rsa_signature_mismatch = -316;
inline constexpr crypto_status pkcs1_message_too_long = -326;
inline constexpr crypto_status oaep_message_too_long = -327;

// Salsa20.
inline constexpr crypto_status salsa_bad_length = -500;

// SPECK.
inline constexpr crypto_status speck_missing_iv = -604;
inline constexpr crypto_status speck_partial_block = -605;
inline constexpr crypto_status speck_bad_padding = -606;

// SHA-3.
inline constexpr crypto_status sha3_null_pointer = -1001;
inline constexpr crypto_status sha3_out_of_memory = -1002;
inline constexpr crypto_status sha3_file_unreadable = -1003;
inline constexpr crypto_status sha3_bad_size = -1004;
inline constexpr crypto_status sha3_bad_version = -1005;
inline constexpr crypto_status sha3_bad_rate = -1006;
inline constexpr crypto_status sha3_hmac_mismatch = -1007;

}  // namespace status

/// "error : " and the text of `code`, or "unknown error!" for a code that has none.
[[nodiscard]] std::string crypto_error_text(crypto_status code);

inline constexpr std::size_t crypto_error_text_size = 2000;

/// The same message, padded with zeros to fill the `crypto_error_text_size` bytes at `text`.
void crypto_error_text(crypto_status code, char* text);

}  // namespace vexlo
