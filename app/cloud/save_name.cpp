#include "app/cloud/save_name.h"

#include <QFile>
#include <QRegularExpression>
#include <climits>

#include "app/shell/paths.h"
#include "platform/cloud/CloudItem.h"

namespace vexlo {
namespace {

/// An extension that is longer is taken for part of the name.
constexpr qsizetype longest_extension = 16;

/// Without what would hide what the name is, or break it in two lines.
QString visible_part(const QString& name) {
    QString visible;
    for (qsizetype at = 0; at < name.size(); ++at) {
        char32_t code = name[at].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(code) && at + 1 < name.size() && name[at + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(name[at], name[at + 1]);
            length = 2;
        }
        switch (QChar::category(code)) {
            case QChar::Other_Control:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                if (!visible.endsWith(' ')) visible += ' ';
                break;
            case QChar::Other_Format:
            case QChar::Other_Surrogate: break;
            default:
                if (code != '<' && code != '>') visible += name.mid(at, length);
        }
        at += length - 1;
    }
    return trim(visible);
}

QString within_name_max(const QString& name) {
    QString extension = extension_of(name);
    if (extension.size() > longest_extension) extension.clear();
    QString stem = name.chopped(extension.size());
    while (!stem.isEmpty() && QFile::encodeName(stem + extension).size() > NAME_MAX) {
        stem.chop(stem.size() > 1 && stem.back().isLowSurrogate() ? 2 : 1);
    }
    return trim(stem) + extension;
}

}  // namespace

QString proposed_save_name(const QString& cloud_name) {
    static const QRegularExpression markup("<[^<>]*>");
    const QString name =
        within_name_max(visible_part(local_name(QString(cloud_name).remove(markup))));
    return is_plain_file_name(name) ? name : "download";
}

}  // namespace vexlo
