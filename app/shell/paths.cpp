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

bool is_plain_file_name(const QString& name) {
    if (name.isEmpty() || name == "." || name == "..") return false;
    for (qsizetype at = 0; at < name.size(); ++at) {
        char32_t code = name[at].unicode();
        // By code point, so that a format character beyond the first plane is seen too. A lone
        // surrogate has no name on disk, and is refused.
        if (QChar::isHighSurrogate(code) && at + 1 < name.size() && name[at + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(name[at], name[at + 1]);
            ++at;
        }
        if (code == FILE_DELIM.unicode()) return false;
        switch (QChar::category(code)) {
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Other_Surrogate:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph: return false;
            default: break;
        }
    }
    return QFile::encodeName(name).size() <= NAME_MAX;
}

}  // namespace vexlo
