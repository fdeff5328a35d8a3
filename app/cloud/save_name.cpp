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
    const QString name = within_name_max(
        shown_plainly(local_name(QString(cloud_name).remove(markup)).remove(u'<').remove(u'>')));
    return is_plain_file_name(name) ? name : "download";
}

}  // namespace vexlo
