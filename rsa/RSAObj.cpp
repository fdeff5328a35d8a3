// TRSAEncSign: construction and the key texts.

#include "rsa/RSAObj.h"

#include <algorithm>

namespace vexlo {
namespace {

// An exponent of 65537 just fits: 01 00 01.
constexpr std::size_t least_public_exponent_bytes = 3;

// `limit` is empty or a word with its own trailing space, and `length` counts characters of text,
// not bytes: "Public exponent length incorrect, must be minimum 6" for hexa.
[[noreturn]] void refuse_length(const std::string& name, const char* limit, std::size_t length) {
    throw Exception(name + " length incorrect, must be " + limit + std::to_string(length));
}

/// The bytes are least significant first, so zeros at the end keep the value.
Text widen_public_exponent(TextView text, TConvertType format) {
    // Two digits stand for a byte, so the text can be padded without decoding: "010001" gets 58
    // zeros to reach 64 digits. SetPublicExponent has already refused longer texts, without which
    // this subtraction would wrap.
    if (format == TConvertType::hexa) {
        return Text(text).append(2 * rsa_public_exponent_bytes - text.size(), u'0');
    }
    if (format != TConvertType::base64 && format != TConvertType::base64url) {
        format = TConvertType::base32;
    }
    SecretBytes bytes = decode(text, format);
    // The maximum makes resize grow the bytes but not cut them. Should a text decode to more than
    // the full length, the extra bytes stay, and DecodeKey refuses the key when it is used.
    bytes.resize(std::max<std::size_t>(bytes.size(), rsa_public_exponent_bytes));
    return encode(bytes, format);
}

}  // namespace

// The empty private exponent is skipped by its writer, so the object can encrypt and verify, while
// PrivateKey raises.
TRSAEncSign::TRSAEncSign(TRSAKeyLength keyLength, TextView modulus, TextView publicExp,
                         TRSAhashfunction hashF, TConvertType outputFormat, TUnicode uni,
                         TRSAEncType encT)
    : TRSAEncSign(keyLength, modulus, publicExp, {}, hashF, outputFormat, uni, encT, true) {}

TRSAEncSign::TRSAEncSign(TRSAKeyLength keyLength, TextView modulus, TextView publicExp,
                         TRSAhashfunction hashF, TConvertType outputFormat, TUnicode uni,
                         TRSASignType signT)
    : TRSAEncSign(keyLength, modulus, publicExp, {}, hashF, outputFormat, uni, signT, true) {}

TRSAEncSign::TRSAEncSign(TRSAKeyLength keyLength, TextView modulus, TextView publicExp,
                         TextView privateExp, TRSAhashfunction hashF, TConvertType outputFormat,
                         TUnicode uni, bool CT)
    : FKeyLength(keyLength),
      FOutputFormat(outputFormat),
      FUni(uni),
      FHashFunction(hashF),
      FConstantTime(CT) {
    // The writers measure each text against FKeyLength and FOutputFormat, so both must be set
    // before these calls. An empty text is accepted here and leaves its field empty, which shows
    // only when the key is used.
    SetModulus(modulus);
    SetPublicExponent(publicExp);
    SetPrivateExponent(privateExp);
}

TRSAEncSign::TRSAEncSign(TRSAKeyLength keyLength, TextView modulus, TextView publicExp,
                         TextView privateExp, TRSAhashfunction hashF, TConvertType outputFormat,
                         TUnicode uni, TRSAEncType encT, bool CT)
    : TRSAEncSign(keyLength, modulus, publicExp, privateExp, hashF, outputFormat, uni, CT) {
    // A delegating constructor cannot initialize members as well, so the scheme is assigned
    // afterwards. The signature scheme keeps its default.
    FEncType = encT;
}

TRSAEncSign::TRSAEncSign(TRSAKeyLength keyLength, TextView modulus, TextView publicExp,
                         TextView privateExp, TRSAhashfunction hashF, TConvertType outputFormat,
                         TUnicode uni, TRSASignType signT, bool CT)
    : TRSAEncSign(keyLength, modulus, publicExp, privateExp, hashF, outputFormat, uni, CT) {
    FSignType = signT;
}

void TRSAEncSign::SetModulus(TextView text) {
    SetKeySizedText(FModulus, "Modulus", text);
}

void TRSAEncSign::SetPrivateExponent(TextView text) {
    SetKeySizedText(FPrivateExponent, "Private exponent", text);
}

void TRSAEncSign::SetKeySizedText(SecretText& field, const std::string& name, TextView text) {
    if (text.empty()) return;
    // A 2048-bit key has 256 bytes, hence 512 digits in hexa. The field is assigned after the
    // test, so a refused text leaves the old one in place.
    const std::size_t length = encoded_length(KeyBytes(), FOutputFormat);
    if (text.size() != length) refuse_length(name, "", length);
    field = SecretText(text);
}

void TRSAEncSign::SetPublicExponent(TextView text) {
    if (text.empty()) return;
    const std::size_t least = encoded_length(least_public_exponent_bytes, FOutputFormat);
    const std::size_t most = encoded_length(rsa_public_exponent_bytes, FOutputFormat);
    if (text.size() < least) refuse_length("Public exponent", "minimum ", least);
    if (text.size() > most) refuse_length("Public exponent", "maximum ", most);
    // Stored at full width, because PublicKey later insists on exactly that many decoded bytes.
    FPublicExponent = SecretText(widen_public_exponent(text, FOutputFormat));
}

void TRSAEncSign::RefuseRawFormat() const {
    if (FOutputFormat == TConvertType::raw) {
        throw Exception("RSA does not support the raw format!");
    }
}

void TRSAEncSign::GenerateKeys() {
    RefuseRawFormat();
    SecretBytes n(KeyBytes());
    SecretBytes e(rsa_public_exponent_bytes);
    SecretBytes d(KeyBytes());
    // Raises before a field is touched, so a failed generation leaves the previous key texts. `e`
    // is filled at its full width and needs no widening.
    raise_on_failure(rsa_generate_keys(KeyBits(), n.data(), e.data(), d.data()));
    FModulus = encode_secret(n, FOutputFormat);
    FPublicExponent = encode_secret(e, FOutputFormat);
    FPrivateExponent = encode_secret(d, FOutputFormat);
}

}  // namespace vexlo
