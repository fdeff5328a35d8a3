/*
 * Each method is a thin step over the codec and text routines, using either the encoding held in
 * the object or, in the static methods, one passed as an argument or none. Nothing here changes
 * the object. Results that leave as `Bytes` pass through one copying helper, so they share its
 * guarantee about empty input.
 */
#include "crypto/base/MiscObj.h"

#include <algorithm>
#include <utility>

namespace vexlo {
namespace {

/// Keeps `data()` from being null, which the low-level routines would refuse.
Bytes copy_of(ByteView secret) {
    Bytes bytes;
    // The extra byte makes even an empty input allocate. `assign` keeps that capacity, so the size
    // stays 0 while `data()` points at storage.
    bytes.reserve(secret.size() + 1);
    bytes.assign(secret.begin(), secret.end());
    return bytes;
}

}  // namespace

std::size_t TConvert::OutputFormatLength(std::size_t count) const {
    return encoded_length(count, FType) + 1;
}

std::size_t TConvert::CharLength(TextView text) const {
    // Decodes the whole text just to count, so invalid text raises instead of giving an estimate.
    return decode(text, FType).size();
}

Text TConvert::CharToFormat(ByteView bytes) const {
    return encode(bytes, FType);
}

Text TConvert::CharToFormat(const std::uint8_t* bytes, std::size_t count) const {
    return encode({bytes, count}, FType);
}

Bytes TConvert::FormatToChar(TextView text) const {
    return copy_of(decode(text, FType));
}

Text TConvert::StringToFormat(TextView text) const {
    return encode(text_to_bytes(text, TUnicode::noUni), FType);
}

Text TConvert::FormatToString(TextView text) const {
    return FType == raw ? Text(text) : bytes_to_text(decode(text, FType), TUnicode::noUni);
}

Bytes TConvert::StringToBuffer(TextView text, TUnicode uni, int& length) {
    Bytes bytes = StringToBuffer(text, uni);
    // Checked before the narrowing cast; on a throw `length` keeps its old value.
    if (!std::in_range<int>(bytes.size())) throw Exception("The text is too long");
    length = static_cast<int>(bytes.size());
    return bytes;
}

Bytes TConvert::StringToBuffer(TextView text, TUnicode uni) {
    return copy_of(text_to_bytes(text, uni));
}

Bytes TConvert::StringToBufferA(TextView text, TUnicode uni) {
    return StringToBuffer(text, uni);
}

Text TConvert::StringToUnicode(TextView text) {
    return bytes_to_text(text_to_bytes(text, TUnicode::noUni), TUnicode::yesUni);
}

Text TConvert::KeyRSAOpenSSLToKeyTRSAEncSign(TextView key) const {
    if (FType == raw) return {};
    SecretBytes bytes = decode(key, FType);
    // Hexa "010203" becomes "030201".
    std::ranges::reverse(bytes);
    return encode(bytes, FType);
}

Text TConvert::KeyTRSAEncSignToKeyRSAOpenSSL(TextView key) const {
    // Reversing twice restores the order, so one routine serves both directions.
    return KeyRSAOpenSSLToKeyTRSAEncSign(key);
}

Text TConvert::Recode(TextView text, TConvertType from, TConvertType to) {
    return encode(decode(text, from), to);
}

}  // namespace vexlo
