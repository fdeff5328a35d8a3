/*
 * Converts UTF-16 text to bytes and back, strictly one way and leniently the other: text without a
 * byte form raises, while malformed UTF-8 is replaced. For UTF-8, each loop moves one code point
 * at a time: take_code_point shortens the view and append writes the other form, until the view is
 * empty. The single-byte conversions go character by character instead.
 */
#include "crypto/base/text.h"

#include <algorithm>

#include "crypto/base/Exception.h"

namespace vexlo {
namespace {

/// Bytes 80 to 9F, the only ones where Windows-1252 is not Latin-1. The five that it leaves
/// unassigned stand for themselves.
constexpr std::uint8_t first_special_byte = 0x80;
constexpr TextView ansi_specials = u"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
// A character's place plus 0x80 is its byte, so order and length matter: € at index 0 is 0x80, Ÿ
// at 31 is 0x9F.
static_assert(ansi_specials.size() == 32);

constexpr char32_t replacement_character = 0xFFFD;

constexpr bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}

constexpr bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

std::uint8_t ansi_byte(char16_t character) {
    if (character <= 0xFF) return static_cast<std::uint8_t>(character);
    const std::size_t index = ansi_specials.find(character);
    if (index == TextView::npos) throw EZeduduVere(status::character_without_byte);
    return static_cast<std::uint8_t>(first_special_byte + index);
}

/// Takes one code point off the front of UTF-16.
char32_t take_code_point(TextView& text) {
    const char32_t first = text.front();
    text.remove_prefix(1);
    if (!is_high_surrogate(first) && !is_low_surrogate(first)) return first;
    // Raises for a low surrogate that comes first, a high one at the end, or a high one without a
    // low one after it. The empty test must precede front().
    if (is_low_surrogate(first) || text.empty() || !is_low_surrogate(text.front())) {
        throw EZeduduVere(status::unpaired_surrogate);
    }
    const char32_t second = text.front();
    text.remove_prefix(1);
    // D83D DE00 gives 0x3D << 10 | 0x200 = 0xF600, and with 0x10000 added U+1F600.
    return 0x10000 + ((first & 0x3FF) << 10 | (second & 0x3FF));
}

/// Takes one code point off the front of UTF-8, or as much of a malformed sequence as could have
/// begun a good one (Unicode 3.9, table 3-7).
char32_t take_code_point(ByteView& bytes) {
    const std::uint8_t lead = bytes.front();
    bytes = bytes.subspan(1);
    if (lead < 0x80) return lead;
    if (lead < 0xC2 || lead > 0xF4) return replacement_character;

    // The second byte's range rules out overlong forms, surrogates and values above U+10FFFF.
    std::uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    std::uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    int trailing = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // Keeps the payload bits of the lead: for E2 82 AC it is 0xE2 & 0x0F = 2, which the loop
    // extends to 0x82 and then 0x20AC.
    char32_t code = lead & (0x3F >> trailing);
    for (; trailing > 0; --trailing, low = 0x80, high = 0xBF) {
        // The byte that does not fit stays in the view and starts the next code point: E2 82 41
        // gives U+FFFD, then A.
        if (bytes.empty() || bytes[0] < low || bytes[0] > high) return replacement_character;
        code = code << 6 | (bytes[0] & 0x3F);
        bytes = bytes.subspan(1);
    }
    return code;
}

void append(SecretBytes& utf8, char32_t code) {
    constexpr std::uint8_t lead_bits[] = {0x00, 0xC0, 0xE0, 0xF0};
    int trailing = code < 0x80 ? 0 : code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    utf8.push_back(static_cast<std::uint8_t>(lead_bits[trailing] | code >> 6 * trailing));
    while (trailing-- > 0) utf8.push_back(0x80 | (code >> 6 * trailing & 0x3F));
}

void append(Text& utf16, char32_t code) {
    if (code < 0x10000) return utf16.push_back(static_cast<char16_t>(code));
    utf16.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
    utf16.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

}  // namespace

SecretBytes text_to_bytes(TextView text, TUnicode uni) {
    SecretBytes bytes;
    // The extra byte forces an allocation for an empty text too, which keeps data() from being
    // null.
    bytes.reserve(text.size() + 1);
    if (uni == TUnicode::yesUni) {
        while (!text.empty()) append(bytes, take_code_point(text));
    } else {
        std::ranges::transform(text, std::back_inserter(bytes), ansi_byte);
    }
    return bytes;
}

Text bytes_to_text(ByteView bytes, TUnicode uni) {
    if (uni != TUnicode::yesUni) return {bytes.begin(), bytes.end()};
    Text text;
    // Enough for any input, since no sequence gives more units than it has bytes: four bytes make
    // at most two.
    text.reserve(bytes.size());
    while (!bytes.empty()) append(text, take_code_point(bytes));
    return text;
}

Text ansi_to_text(ByteView bytes) {
    Text text(bytes.begin(), bytes.end());
    for (char16_t& character : text) {
        // Below 0x80 the difference is negative and wraps to a huge index, so one comparison
        // rejects both sides of the range.
        const auto index = static_cast<std::size_t>(character - first_special_byte);
        if (index < ansi_specials.size()) character = ansi_specials[index];
    }
    return text;
}

}  // namespace vexlo
