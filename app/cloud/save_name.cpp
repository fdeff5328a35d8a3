#include "app/cloud/save_name.h"

#include <QFile>
#include <QRegularExpression>
#include <climits>
#include <limits>

#include "app/shell/paths.h"
#include "platform/cloud/CloudItem.h"

namespace vexlo {
namespace {

/// An extension that is longer is taken for part of the name.
constexpr qsizetype longest_extension = 16;

/// Whether `text` begins with a blank or a dot, which would hide the file or change its kind.
bool starts_hidden(QStringView text) {
    return !text.isEmpty() && (text.front() <= u' ' || text.front() == u'.');
}

/// Neither hidden nor longer than NAME_MAX bytes on disk, keeping a short extension. Each character
/// is encoded once.
QString within_name_max(QStringView name) {
    while (starts_hidden(name)) name = name.sliced(1);
    QString extension = extension_of(name.toString());
    if (extension.size() > longest_extension) extension.clear();
    const QStringView stem = name.chopped(extension.size());

    qsizetype room = NAME_MAX - QFile::encodeName(extension).size();
    qsizetype end = 0;
    while (end < stem.size()) {
        const qsizetype length = stem[end].isHighSurrogate() && end + 1 < stem.size() ? 2 : 1;
        room -= QFile::encodeName(stem.sliced(end, length).toString()).size();
        if (room < 0) break;
        end += length;
    }
    return trim(stem.first(end)).toString() + extension;
}

}  // namespace

QString proposed_save_name(const QString& cloud_name) {
    static const QRegularExpression markup("<[^<>]*>");
    const QString name = within_name_max(
        shown_plainly(local_name(QString(cloud_name).remove(markup)).remove(u'<').remove(u'>'),
                      std::numeric_limits<qsizetype>::max()));
    return is_plain_file_name(name) ? name : "download";
}

}  // namespace vexlo
