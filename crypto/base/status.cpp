/*
 * Maps status codes to messages in two steps: first the endings that mean the same in every group,
 * then the full code. The public functions add the prefix or fall back to a general text, and the
 * buffer version is built on the string version, so both give the same wording. A new code needs a
 * case here, unless its ending is one of the shared ones, or it is reported as unknown.
 */
#include "crypto/base/status.h"

#include <algorithm>

namespace vexlo {
namespace {

const char* describe(crypto_status code) {
    // The remainder keeps the sign of the code, so -101 and -1001 both give -1, and a positive
    // code never matches. Codes with these endings return here, so a case of their own in the
    // second switch would never be reached.
    switch (code % 100) {
        case -1: return "a pointer is NULL!";
        case -2: return "a malloc FAILS!";
        case -3: return "a file fails to open!";
        default: break;
    }

    using namespace status;
    // Works on the full code, since other endings differ in meaning between groups: -7 is a
    // division by zero, -107 a refused SHA-1.
    switch (code) {
        case decrement_of_zero: return "can't decrement a because a == 0!";
        case division_by_zero: return "division by zero !";
        case zero_modulus: return "a modulus is equal to zero!";
        case not_invertible:
            return "the gcd of a and mod is not 1 so it's "
                   "impossible to compute the inverse of Mod(a, mod)";
        case barrett_operand_too_long: return "in Barrett reduction, the element x is too long!";
        case random_failed: return "the generation of random int fails!";
        case result_too_long: return "the result is too long for its record!";
        case modulus_too_long: return "a modulus is too long!";
        case negative_difference: return "can't subtract b from a because |a| < |b|!";
        case even_modulus: return "in Montgomery exponentiation, the modulus is even!";
        case wrong_barrett_constant: return "in Barrett reduction, mu does not fit the modulus!";

        case invalid_hexa: return "the text is not valid hexa!";
        case invalid_base32: return "the text is not valid base32!";
        case invalid_base64: return "the text is not valid base64!";
        case invalid_base64url: return "the text is not valid base64url!";
        case character_without_byte: return "a character has no byte in the ANSI code page!";
        case unpaired_surrogate: return "the text holds half of a Unicode surrogate pair!";

        case sha2_bad_size: return "SHA 2 versions are 256, 384 or 512!";
        case sha2_message_too_long: return "in SHA 2, the message to hash is too long !";
        case sha2_hmac_mismatch:
        // Codes that share a message stay distinct as numbers, so a caller that must tell the
        // algorithms apart has to compare the code, not the text.
        case sha3_hmac_mismatch: return "The HMAC is not the right one!";
        case sha1_refused:
            return "sha-1 is supported only for signature verification and decryption";

        case gcm_tag_mismatch: return "in AES-GCM, the tag is not the right one!";
        case gcm_message_too_long: return "in AES-GCM, the data is longer than 64 GB!";
        case aes_missing_iv:
        case speck_missing_iv: return "the encrypted data is shorter than its IV!";
        case aes_partial_block:
        case speck_partial_block: return "the data is not a whole number of blocks!";
        case aes_bad_padding:
        case speck_bad_padding:
            return "the padding is wrong: wrong key or settings, or damaged data!";
        case salsa_bad_length:
            return "in Salsa20, the data is shorter than its nonce or longer than 256 GB!";

        case rsa_bad_key_size:
            // The line break is part of the message and reaches the caller with it.
            return "the length of the RSA modulus must be 2048, 3072 or 4096 ! \n";
        case rsa_bad_length: return "in RSA, a length is out of range!";
        case oaep_label_too_long: return "in RSA OAEP, the label is too long!";
        case rsa_decryption_failed: return "in RSA OAEP, the decryption fails!";
        case pss_encoding_failed: return "in RSA PSS, the encoding fails!";
        case rsa_signature_mismatch: return "in RSA PSS, the signature is inconsistent!";
        case pkcs1_message_too_long:
        case oaep_message_too_long: return "in RSA, the message is too long!";

        case sha3_bad_size:
            return "the length of the output is not supported by these SHA-3 basic functions. "
                   "Please use SHA3XOF instead.";
        case sha3_bad_version:
            return "the version is not supported by these SHA-3 Extendable-Output functions. "
                   "Please use version = 256 or version = 512.";
        case sha3_bad_rate: return "the rate is not the right !";

        // Null, not a text, so that the caller can leave out the "error : " prefix. `ok` ends here
        // too and is therefore reported as unknown.
        default: return nullptr;
    }
}

}  // namespace

std::string crypto_error_text(crypto_status code) {
    const char* text = describe(code);
    // For example, -12 gives "error : the generation of random int fails!".
    return text ? std::string("error : ") + text : "unknown error!";
}

void crypto_error_text(crypto_status code, char* text) {
    // The whole buffer is written even for a short message, so `text` must have room for all
    // `crypto_error_text_size` bytes.
    std::fill_n(text, crypto_error_text_size, '\0');
    // `copy` adds no terminating zero. Stopping one byte short leaves the last zero from the fill
    // in place, so the result is terminated even if a message were cut.
    crypto_error_text(code).copy(text, crypto_error_text_size - 1);
}

}  // namespace vexlo
