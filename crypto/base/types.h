#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexlo {

using Text = std::u16string;
using TextView = std::u16string_view;

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using ByteSpan = std::span<std::uint8_t>;

/// How bytes are written as a text: an encoding of RFC 4648, or `raw`, the ANSI code page.
enum class TConvertType : std::uint8_t { base64, hexa, base64url, base32, raw };

/// How a text becomes bytes: one for each character, or UTF-8.
enum class TUnicode : std::uint8_t { noUni, yesUni };

}  // namespace vexlo
