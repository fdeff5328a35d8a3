#include "app/shell/paths.h"

#include <algorithm>
#include <climits>

namespace vexlo {

qsizetype InStrRev(const QString& text, QChar character) {
    const qsizetype index = text.lastIndexOf(character);
    return index < 0 ? -1 : index + 1;
}

QString trim(const QString& text) {
    QStringView rest = text;
    while (!rest.isEmpty() && rest.front() <= u' ') rest = rest.sliced(1);
    while (!rest.isEmpty() && rest.back() <= u' ') rest.chop(1);
    return rest.toString();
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
    const auto forbidden = [](QChar character) {
        return character == FILE_DELIM || character.category() == QChar::Other_Control;
    };
    return !name.isEmpty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           std::ranges::none_of(name, forbidden);
}

}  // namespace vexlo
