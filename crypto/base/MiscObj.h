#pragma once

#include "crypto/base/CryptBase.h"
#include "crypto/base/Exception.h"
#include "crypto/base/codecs.h"
#include "crypto/base/random.h"
#include "crypto/base/text.h"

namespace vexlo {

/// Converts between bytes, plain texts and texts in the encoding `AType`, by the rules of codecs.h
/// and text.h. A text that cannot be converted raises `EZeduduVere`.
class TConvert : public TCryptBase {
public:
    TConvert() = default;
    explicit TConvert(TConvertType type) : FType(type) {}

    [[nodiscard]] TConvertType AType() const { return FType; }
    void SetType(TConvertType type) { FType = type; }

    /// The length of the text of `count` bytes, plus one for a terminating zero.
    [[nodiscard]] std::size_t OutputFormatLength(std::size_t count) const;
    /// The number of bytes that `text` encodes.
    [[nodiscard]] std::size_t CharLength(TextView text) const;

    [[nodiscard]] Text CharToFormat(ByteView bytes) const;
    [[nodiscard]] Text CharToFormat(const std::uint8_t* bytes, std::size_t count) const;
    [[nodiscard]] Bytes FormatToChar(TextView text) const;

    /// As the two above, for bytes that are held as a text of one character each.
    [[nodiscard]] Text StringToFormat(TextView text) const;
    [[nodiscard]] Text FormatToString(TextView text) const;

    /// The bytes of a plain text.
    [[nodiscard]] static Bytes StringToBuffer(TextView text, TUnicode uni, int& length);
    [[nodiscard]] static Bytes StringToBuffer(TextView text, TUnicode uni);
    [[nodiscard]] static Bytes StringToBufferA(TextView text, TUnicode uni);
    /// Takes each character as a byte, and the bytes as UTF-8.
    [[nodiscard]] static Text StringToUnicode(TextView text);

    /// Reverse the bytes of a key text: the usual form has the most significant byte first,
    /// `TRSAEncSign` the least. With `raw` the result is empty.
    [[nodiscard]] Text KeyRSAOpenSSLToKeyTRSAEncSign(TextView key) const;
    [[nodiscard]] Text KeyTRSAEncSignToKeyRSAOpenSSL(TextView key) const;

    /// The same bytes in another encoding, whatever `AType` is.
    [[nodiscard]] static Text Recode(TextView text, TConvertType from, TConvertType to);
    [[nodiscard]] static Text HexaToBase64(TextView text) { return Recode(text, hexa, base64); }
    [[nodiscard]] static Text HexaToBase64url(TextView text) {
        return Recode(text, hexa, base64url);
    }
    [[nodiscard]] static Text HexaToBase32(TextView text) { return Recode(text, hexa, base32); }
    [[nodiscard]] static Text Base64ToHexa(TextView text) { return Recode(text, base64, hexa); }
    [[nodiscard]] static Text Base64ToBase64url(TextView text) {
        return Recode(text, base64, base64url);
    }
    [[nodiscard]] static Text Base64ToBase32(TextView text) { return Recode(text, base64, base32); }
    [[nodiscard]] static Text Base64urlToHexa(TextView text) {
        return Recode(text, base64url, hexa);
    }
    [[nodiscard]] static Text Base64urlToBase64(TextView text) {
        return Recode(text, base64url, base64);
    }
    [[nodiscard]] static Text Base64urlToBase32(TextView text) {
        return Recode(text, base64url, base32);
    }
    [[nodiscard]] static Text Base32ToHexa(TextView text) { return Recode(text, base32, hexa); }
    [[nodiscard]] static Text Base32ToBase64(TextView text) { return Recode(text, base32, base64); }
    [[nodiscard]] static Text Base32ToBase64url(TextView text) {
        return Recode(text, base32, base64url);
    }

private:
    using enum TConvertType;

    TConvertType FType = hexa;
};

}  // namespace vexlo
