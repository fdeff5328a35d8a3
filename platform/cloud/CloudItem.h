#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace vexlo {

enum class TCloudItemType { ciFile, ciFolder };

/// A file or folder as a service described it. It is a value, and cheap to copy: whoever works on
/// an item keeps a copy, which no later listing or deletion can take away.
struct TCloudItem {
    QString Id;        ///< What the service knows the item by.
    QString ParentId;  ///< Empty at the root.
    QString FileName;  ///< Any text at all: see `local_name`.
    TCloudItemType ItemType = TCloudItemType::ciFile;
    qint64 Size = 0;
    QDateTime CreationDate = {};  ///< Either date is null when the service gives none.
    QDateTime ModifiedDate = {};
    QList<TCloudItem> Folder = {};  ///< The contents of a folder.

    [[nodiscard]] bool IsFolder() const { return ItemType == TCloudItemType::ciFolder; }
};

/// How deep `nest_items` goes. Far beyond a real drive, and shallow enough for the code that walks
/// a tree by recursion, from the destructor of `TCloudItem` to the widgets that show it.
inline constexpr int max_folder_depth = 1000;

/// Raises when a folder `depth` levels below the root, where the root's own folders are 1, lies
/// deeper than `max_folder_depth`.
void require_showable_depth(qsizetype depth);

/// Nests a flat list by `ParentId`, each level with its folders first and in the order of names.
/// What cannot be reached from the root is left out. Raises when folders are nested deeper than
/// `max_folder_depth`.
[[nodiscard]] QList<TCloudItem> nest_items(const QList<TCloudItem>& items);

/// The last component of a cloud name: a file name that cannot lead into another folder.
[[nodiscard]] QString local_name(const QString& cloud_name);

}  // namespace vexlo
