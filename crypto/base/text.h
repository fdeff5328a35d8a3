#pragma once

#include "crypto/base/wipe.h"

/// Between characters and bytes. The ANSI code page is Windows-1252 on every system.
namespace vexlo {

/// With `yesUni`, the text in UTF-8; otherwise one byte for each character: its value up to
/// U+00FF, and above that its byte in the ANSI code page. The result's `data()` is never null.
/// Raises `EZeduduVere` for a character that has no such form: a substitute would make two
/// different keys or messages one.
[[nodiscard]] SecretBytes text_to_bytes(TextView text, TUnicode uni);

/// With `yesUni`, the bytes read as UTF-8, with U+FFFD for each malformed sequence; otherwise one
/// character from U+0000 to U+00FF for each byte.
[[nodiscard]] Text bytes_to_text(ByteView bytes, TUnicode uni);

/// The bytes read in the ANSI code page. `text_to_bytes` with `noUni` gives them back.
[[nodiscard]] Text ansi_to_text(ByteView bytes);

}  // namespace vexlo
