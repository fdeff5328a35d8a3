#include "platform/cloud/CloudItem.h"

#include <QHash>
#include <algorithm>

namespace vexlo {
namespace {

bool comes_first(const TCloudItem& a, const TCloudItem& b) {
    if (a.IsFolder() != b.IsFolder()) return a.IsFolder();
    return a.FileName.compare(b.FileName, Qt::CaseInsensitive) < 0;
}

/// Each level is taken out of `levels` before it is entered, so a cycle ends by itself.
QList<TCloudItem> take_level(QHash<QString, QList<TCloudItem>>& levels, const QString& parent_id) {
    QList<TCloudItem> level = levels.take(parent_id);
    std::sort(level.begin(), level.end(), comes_first);
    for (TCloudItem& item : level) {
        if (item.IsFolder()) item.Folder = take_level(levels, item.Id);
    }
    return level;
}

}  // namespace

QList<TCloudItem> nest_items(const QList<TCloudItem>& items) {
    QHash<QString, QList<TCloudItem>> levels;
    for (const TCloudItem& item : items) levels[item.ParentId].append(item);
    return take_level(levels, {});
}

QString local_name(const QString& cloud_name) {
    QString name = QString(cloud_name).replace('\\', '/').remove(QChar(0)).section('/', -1);
    return name.isEmpty() || name == "." || name == ".." ? "download" : name;
}

}  // namespace vexlo
