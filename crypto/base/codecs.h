#pragma once

#include "crypto/base/wipe.h"

/// The encodings of RFC 4648. Each routine raises `EZeduduVere` for a `type` beyond `raw`.
namespace vexlo {

/// The number of characters that `count` bytes take.
[[nodiscard]] std::size_t encoded_length(std::size_t count, TConvertType type);

/// Hexa is in upper case; base32, base64 and base64url are padded with "=".
[[nodiscard]] Text encode(ByteView bytes, TConvertType type);
/// The same text for a key, with no copy of it left behind.
[[nodiscard]] SecretText encode_secret(ByteView bytes, TConvertType type);

/// Accepts what `encode` writes, with white space anywhere and hexa in either case. Anything else
/// raises `EZeduduVere`: a foreign character, a cut-off group, wrong padding, spare bits that are
/// not zero. The result's `data()` is never null.
[[nodiscard]] SecretBytes decode(TextView text, TConvertType type);

/// Whether `decode` skips this character, in every encoding but `raw`.
[[nodiscard]] constexpr bool is_white_space(char16_t character) {
    return character == u' ' || (character >= u'\t' && character <= u'\r') || character == 0xA0;
}

}  // namespace vexlo
