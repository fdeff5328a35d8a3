#include "platform/cloud/CloudItem.h"

#include <QHash>
#include <algorithm>
#include <vector>

#include "platform/conversions.h"

namespace vexlo {
namespace {

bool comes_first(const TCloudItem& a, const TCloudItem& b) {
    if (a.IsFolder() != b.IsFolder()) return a.IsFolder();
    return a.FileName.compare(b.FileName, Qt::CaseInsensitive) < 0;
}

}  // namespace

void require_showable_depth(qsizetype depth) {
    if (depth > max_folder_depth) {
        fail(QString("The folders are nested more than %1 deep.").arg(max_folder_depth));
    }
}

QList<TCloudItem> nest_items(const QList<TCloudItem>& items) {
    QHash<QString, QList<TCloudItem>> levels;
    for (const TCloudItem& item : items) levels[item.ParentId].append(item);

    // Depth first, with a stack of its own, since the depth is the service's to choose. Each level
    // is taken out of `levels` before it is entered, so that a cycle ends by itself.
    struct Level {
        QList<TCloudItem> items;
        qsizetype next = 0;  ///< The item to enter next.
    };
    std::vector<Level> open;
    const auto enter = [&](const QString& parent_id) {
        require_showable_depth(std::ssize(open));
        QList<TCloudItem> level = levels.take(parent_id);
        std::sort(level.begin(), level.end(), comes_first);
        open.push_back({std::move(level)});
    };
    enter({});
    while (true) {
        Level& top = open.back();
        if (top.next < top.items.size()) {
            const TCloudItem& item = top.items[top.next++];
            if (item.IsFolder()) enter(item.Id);
            continue;
        }
        if (open.size() == 1) return std::move(top.items);
        QList<TCloudItem> done = std::move(top.items);
        open.pop_back();
        open.back().items[open.back().next - 1].Folder = std::move(done);
    }
}

QString local_name(const QString& cloud_name) {
    QString name = QString(cloud_name).replace('\\', '/').remove(QChar(0)).section('/', -1);
    return name.isEmpty() || name == "." || name == ".." ? "download" : name;
}

}  // namespace vexlo
