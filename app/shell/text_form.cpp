#include "app/shell/text_form.h"

namespace vexlo {

bool is_within_limits(const QByteArray& bytes) {
    constexpr qsizetype most_lines = 1'000'000;
    return bytes.size() <= most_text_bytes && bytes.count('\n') + bytes.count('\r') < most_lines;
}

QByteArray to_byte_form(const QStringList& lines) {
    return "\xEF\xBB\xBF" + lines.join('\n').toUtf8();
}

QStringList from_byte_form(const QByteArray& bytes) {
    // The view keeps zero bytes from ending the text. Decoding drops the byte-order mark.
    return lines_of(QString::fromUtf8(QByteArrayView(bytes)));
}

QStringList lines_of(QString text) {
    if (text.isEmpty()) return {};
    return text.replace("\r\n", "\n").replace('\r', '\n').split('\n');
}

}  // namespace vexlo
