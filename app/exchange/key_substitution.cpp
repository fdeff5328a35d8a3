#include "app/exchange/key_substitution.h"

#include <string_view>

namespace vexlo {
namespace {

// Each character is paired with the one at its place in the other row. Zips in circulation depend
// on every pair.
constexpr std::u16string_view plain_row =
    u"!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~";
constexpr std::u16string_view substitute_row =
    u"s/G;C78.V5S&m{Lf*v3uqey-hAn}EgYaOdM<pP>#R+N:zFj4kJw,tl)Q(bHXT[KZ~DW|B%^o9cr`1_I0U'!$6@i]2x?=";
static_assert(plain_row.size() == 92 && substitute_row.size() == 92);
static_assert(plain_row.find_first_not_of(substitute_row) == std::u16string_view::npos);

QString translate(const QString& text, std::u16string_view from, std::u16string_view to) {
    QString result;
    for (const QChar character : text) {
        const std::size_t place = from.find(character.unicode());
        if (place != std::u16string_view::npos) result += to[place];
    }
    return result;
}

}  // namespace

QString ConvertPassword(const QString& plain) {
    return translate(plain, plain_row, substitute_row);
}

QString UnConvertPassword(const QString& substituted) {
    return translate(substituted, substitute_row, plain_row);
}

}  // namespace vexlo
