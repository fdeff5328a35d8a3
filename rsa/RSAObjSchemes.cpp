// TRSAEncSign: encryption and signatures.

#include <algorithm>

#include "crypto/hash/HashObj.h"
#include "rsa/RSAObj.h"
#include "rsa/messages.h"

namespace vexlo {

// Both parts are held least significant byte first. DecodeKey checks their sizes, which matters
// because the entry points get bare pointers and the key length in bits, not the size of each
// buffer.
struct TRSAEncSign::DecodedKey {
    SecretBytes modulus;
    SecretBytes exponent;
};

namespace {

constexpr const char* empty_label = "";
// Signing and verifying must pass the same length, since PSS verification expects the salt length
// that was used to sign. A change would turn existing PSS signatures into mismatches.
constexpr std::uint32_t salt_length = 20;

template <class Buffer>
Buffer reversed(Buffer bytes) {
    std::ranges::reverse(bytes);
    return bytes;
}

SecretBytes decode_key_text(TextView text, TConvertType format, const std::string& name,
                            std::size_t size) {
    SecretBytes bytes = decode(text, format);
    // The writers of the key texts test only the number of characters, and the key length or
    // format may have changed since, so the decoded size is tested here.
    if (bytes.size() != size) {
        throw Exception("The " + name + " must hold " + std::to_string(size) + " bytes, not " +
                        std::to_string(bytes.size()) + "!");
    }
    return bytes;
}

/// The `size` bytes of a ciphertext or signature, or none when the text has another length.
SecretBytes decode_result(TextView text, TConvertType format, std::size_t size) {
    // White space does not count, so a text broken into lines still has its proper length. Testing
    // this before decoding turns a wrong length into an empty result, not an exception.
    const std::size_t length = text.size() - std::ranges::count_if(text, is_white_space);
    if (length != encoded_length(size, format)) return {};
    SecretBytes bytes = decode(text, format);
    // The right number of characters can still hold another number of bytes: 344 characters of
    // base64 stand for 256 to 258 bytes, depending on the padding.
    if (bytes.size() != size) bytes.clear();
    return bytes;
}

/// The entry points take any modulus, but under one that may be less than the padded block they
/// give a result that nobody can decrypt or verify. A PSS block lacks only the top bit; the others
/// lack the top byte.
void refuse_short_modulus(ByteView modulus, bool is_pss) {
    // The last byte is the most significant one. A top byte of 0x7F is enough for OAEP and PKCS #1
    // v1.5 but is refused for PSS; a zero is refused for all of them.
    if (modulus.back() < (is_pss ? 0x80 : 0x01)) {
        throw Exception("The modulus is too small for the key length!");
    }
}

int file_hash_bits(TRSAhashfunction hash) {
    switch (hash) {
        case TRSAhashfunction::sha1:
            throw Exception("sha1 is only supported for X509 certificate compatibility");
        case TRSAhashfunction::sha256: return 256;
        case TRSAhashfunction::sha384: return 384;
        default: return 512;
    }
}

// The digest travels as hexa whatever the key's output format is: 256 bits come back as 64 digits
// and decode to 32 bytes.
SecretBytes file_digest(const std::filesystem::path& path, int bits) {
    TSHA2Hash hash(bits, TConvertType::hexa, TUnicode::yesUni);
    return decode(hash.HashFile(path), TConvertType::hexa);
}

}  // namespace

TRSAEncSign::DecodedKey TRSAEncSign::DecodeKey(TextView exponent, const std::string& name,
                                               std::size_t size) const {
    // Empty texts are reported by name before any decoding, which would otherwise blame their
    // size.
    if (FModulus.view().empty()) throw Exception("The modulus is empty!");
    if (exponent.empty()) throw Exception("The " + name + " is empty!");
    RefuseRawFormat();
    SecretBytes n = decode_key_text(FModulus.view(), FOutputFormat, "modulus", KeyBytes());
    return {std::move(n), decode_key_text(exponent, FOutputFormat, name, size)};
}

TRSAEncSign::DecodedKey TRSAEncSign::PublicKey() const {
    DecodedKey key =
        DecodeKey(FPublicExponent.view(), "public exponent", rsa_public_exponent_bytes);
    // Under e = 1 the "ciphertext" is the padded message itself, and an even e has no inverse, so
    // no private key undoes it. No key that was generated or imported has such an exponent.
    const ByteView e = key.exponent;
    // The first byte is the lowest, so it alone settles whether the number is odd. 65537 is 01 00
    // 01 and then zeros: its third byte keeps it from being taken for 1.
    const bool is_one =
        e.front() == 1 && std::ranges::all_of(e.subspan(1), [](auto b) { return b == 0; });
    if (e.front() % 2 == 0 || is_one) {
        throw Exception("The public exponent must be an odd number greater than 1!");
    }
    return key;
}

TRSAEncSign::DecodedKey TRSAEncSign::PrivateKey() const {
    return DecodeKey(FPrivateExponent.view(), "private exponent", KeyBytes());
}

Text TRSAEncSign::Encrypt(TextView m) const {
    const auto [n, e] = PublicKey();
    const SecretBytes message = rsa_message_bytes(m, FUni);
    Bytes out(KeyBytes());
    raise_on_failure(FEncType == TRSAEncType::oaep
                         ? rsa_encrypt_oaep(message.data(), message.size(), empty_label, out.data(),
                                            n.data(), e.data(), KeyBits(), FConstantTime, HashId())
                         : rsa_encrypt_pkcs1_v15(message.data(), message.size(), out.data(),
                                                 n.data(), e.data(), KeyBits(), FConstantTime));
    // Comes after the entry point but before the result leaves, so a ciphertext made under such a
    // modulus is dropped.
    refuse_short_modulus(n, false);
    // The entry points give the least significant byte first; the text has the most significant
    // first. Decrypt reverses it back.
    return encode(reversed(out), FOutputFormat);
}

Text TRSAEncSign::Decrypt(TextView m) const {
    const auto [n, d] = PrivateKey();
    const SecretBytes c = reversed(decode_result(m, FOutputFormat, KeyBytes()));
    // Empty means that decode_result met another length. Here that is an error, whereas for a
    // signature it counts as a mismatch.
    if (c.empty()) {
        throw Exception("The ciphertext must hold " + std::to_string(KeyBytes()) + " bytes!");
    }
    SecretBytes out(KeyBytes() + 1);
    raise_on_failure(FEncType == TRSAEncType::oaep
                         ? rsa_decrypt_oaep(c.data(), empty_label, out.data(), n.data(), d.data(),
                                            KeyBits(), FConstantTime, HashId())
                         : rsa_decrypt_pkcs1_v15(c.data(), out.data(), n.data(), d.data(),
                                                 KeyBits(), FConstantTime));
    // The last byte of the buffer is left out, so the text covers exactly one modulus length.
    // Under a 2048-bit key, a message of 5 bytes follows 251 NUL characters.
    return rsa_message_text(ByteView(out).first(KeyBytes()), FUni);
}

// Leaves the byte order alone, since its two callers differ: Sign reverses the result, and
// SignFile does not.
Bytes TRSAEncSign::SignBytes(const DecodedKey& key, ByteView message) const {
    const auto& [n, d] = key;
    const bool is_pss = FSignType == TRSASignType::pss;
    Bytes out(KeyBytes());
    raise_on_failure(is_pss
                         ? rsa_sign_pss(message.data(), message.size(), out.data(), n.data(),
                                        d.data(), KeyBits(), FConstantTime, HashId(), salt_length)
                         : rsa_sign_pkcs1_v15(message.data(), message.size(), out.data(), n.data(),
                                              d.data(), KeyBits(), FConstantTime, HashId()));
    refuse_short_modulus(n, is_pss);
    return out;
}

crypto_status TRSAEncSign::VerifyBytes(const DecodedKey& key, ByteView message,
                                       ByteView signature) const {
    // A signature text of the wrong length arrives here empty. It is answered as a mismatch, and
    // the entry points are not given a buffer that is too short.
    if (signature.empty()) return status::rsa_signature_mismatch;
    const auto& [n, e] = key;
    const crypto_status verdict =
        FSignType == TRSASignType::pss
            ? rsa_verify_pss(message.data(), message.size(), signature.data(), n.data(), e.data(),
                             KeyBits(), FConstantTime, HashId(), salt_length)
            : rsa_verify_pkcs1_v15(message.data(), message.size(), signature.data(), n.data(),
                                   e.data(), KeyBits(), FConstantTime, HashId());
    // A mismatch is an answer for the caller, while other failures raise. What is returned is
    // therefore success or the mismatch.
    if (verdict != status::rsa_signature_mismatch) raise_on_failure(verdict);
    return verdict;
}

Text TRSAEncSign::Sign(TextView m) const {
    const DecodedKey key = PrivateKey();
    return encode(reversed(SignBytes(key, rsa_message_bytes(m, FUni))), FOutputFormat);
}

crypto_status TRSAEncSign::Verify(TextView m, TextView s) const {
    const DecodedKey key = PublicKey();
    return VerifyBytes(key, rsa_message_bytes(m, FUni),
                       reversed(decode_result(s, FOutputFormat, KeyBytes())));
}

// Stored file signatures depend on it that neither the digest nor the signature is reversed here.

Text TRSAEncSign::SignFile(const std::filesystem::path& filePath) const {
    // Runs first, so that sha1 is refused before the key is decoded or the file is read.
    const int bits = file_hash_bits(FHashFunction);
    const DecodedKey key = PrivateKey();
    // The digest is handed over as the message, not as a finished hash, so the signature scheme
    // hashes it once more. VerifySignatureFile must do the same.
    return encode(SignBytes(key, file_digest(filePath, bits)), FOutputFormat);
}

crypto_status TRSAEncSign::VerifySignatureFile(const std::filesystem::path& filePath,
                                               TextView s) const {
    const int bits = file_hash_bits(FHashFunction);
    const DecodedKey key = PublicKey();
    // Taken in the order of the text, to match SignFile. Adding the reversal that Verify uses
    // would make signatures from SignFile fail.
    const SecretBytes signature = decode_result(s, FOutputFormat, KeyBytes());
    return VerifyBytes(key, file_digest(filePath, bits), signature);
}

}  // namespace vexlo
