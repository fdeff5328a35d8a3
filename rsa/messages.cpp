#include "rsa/messages.h"

#include <algorithm>

#include "crypto/base/Exception.h"
#include "crypto/base/text.h"

namespace vexlo {
namespace {

/// Reverses the order of the characters, each of which is a unit and those that continue it.
template <class Units, class Predicate>
void reverse_characters(Units& units, Predicate continues) {
    for (auto first = units.begin(); first != units.end();) {
        const auto last = std::find_if_not(first + 1, units.end(), continues);
        std::reverse(first, last);
        first = last;
    }
    std::ranges::reverse(units);
}

}  // namespace

SecretBytes rsa_message_bytes(TextView text, TUnicode uni) {
    SecretBytes bytes = text_to_bytes(text, uni);
    // The entry points count in 32 bits, and would sign only a part of a longer message.
    if (bytes.size() > UINT32_MAX) throw EZeduduVere(status::pkcs1_message_too_long);
    reverse_characters(
        bytes, [uni](std::uint8_t byte) { return uni == TUnicode::yesUni && byte >> 6 == 0b10; });
    return bytes;
}

Text rsa_message_text(ByteView bytes, TUnicode uni) {
    Text text = bytes_to_text(bytes, uni);
    reverse_characters(text, [](char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; });
    return text;
}

}  // namespace vexlo
