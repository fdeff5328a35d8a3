#include "app/shell/paths.h"

#include <QFile>
#include <algorithm>
#include <climits>

namespace vexlo {

qsizetype InStrRev(const QString& text, QChar character) {
    const qsizetype index = text.lastIndexOf(character);
    return index < 0 ? -1 : index + 1;
}

QString trim(const QString& text) {
    return trim(QStringView(text)).toString();
}

QStringView trim(QStringView text) {
    while (!text.isEmpty() && text.front() <= u' ') text = text.sliced(1);
    while (!text.isEmpty() && text.back() <= u' ') text.chop(1);
    return text;
}

QString file_name_of(const QString& path) {
    return path.sliced(std::max<qsizetype>(InStrRev(path, FILE_DELIM), 0));
}

QString extension_of(const QString& path) {
    const qsizetype dot = InStrRev(path, u'.');
    return dot > InStrRev(path, FILE_DELIM) ? path.sliced(dot - 1) : QString();
}

QString without_extension(const QString& path) {
    return path.chopped(extension_of(path).size());
}

QString join_path(const QString& folder, const QString& name) {
    return folder.endsWith(FILE_DELIM) ? folder + name : folder + FILE_DELIM + name;
}

namespace {

enum class Shows { itself, as_a_break, as_nothing };

/// Calls `take(code point, its UTF-16 units, how it shows)` for each code point of `text`: by code
/// point, so that a format character beyond the first plane is seen too. A lone surrogate shows as
/// nothing, and has no name on disk.
void for_each_code_point(const QString& text, auto take) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        char32_t code = text[at].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(code) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[at], text[at + 1]);
            length = 2;
        }
        Shows shows = Shows::itself;
        switch (QChar::category(code)) {
            case QChar::Other_Control:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph: shows = Shows::as_a_break; break;
            case QChar::Other_Format:
            case QChar::Other_Surrogate: shows = Shows::as_nothing; break;
            default: break;
        }
        take(code, QStringView(text).sliced(at, length), shows);
        at += length - 1;
    }
}

}  // namespace

bool is_plain_file_name(const QString& name) {
    if (name.isEmpty() || name == "." || name == "..") return false;
    bool plain = true;
    for_each_code_point(name, [&](char32_t code, QStringView, Shows shows) {
        plain = plain && shows == Shows::itself && code != FILE_DELIM.unicode();
    });
    return plain && QFile::encodeName(name).size() <= NAME_MAX;
}

QString shown_plainly(const QString& text, qsizetype longest) {
    QString shown;
    bool cut = false;
    for_each_code_point(text, [&](char32_t, QStringView units, Shows shows) {
        if (cut || shows == Shows::as_nothing) return;
        if (shows == Shows::as_a_break) units = shown.endsWith(u' ') ? QStringView() : u" ";
        cut = shown.size() + units.size() > longest;
        if (!cut) shown += units;
    });
    return cut ? trim(shown) + u'…' : trim(shown);
}

}  // namespace vexlo
