/*
 * Turns a storage's nested items into tree nodes and gives the selected one back as a copy. Each
 * node holds its own TCloudItem, from which its text and icon are drawn. FillTreeView makes all
 * the nodes, and the other methods rely on that when they read an item from a node.
 */
#include "app/cloud/CloudTree.h"

#include <vector>

#include "app/shell/file_kinds.h"
#include "app/shell/paths.h"

namespace vexlo {
namespace {

class TCloudTreeViewItem : public QTreeWidgetItem {
public:
    explicit TCloudTreeViewItem(const TCloudItem& item)
        : DataObject(item), shown_(shown_plainly(item.FileName)) {}

    QVariant data(int column, int role) const override {
        if (role == Qt::DisplayRole) return shown_;
        if (role != Qt::DecorationRole) return QTreeWidgetItem::data(column, role);
        return DataObject.IsFolder() ? folder_icon() : icon_of(ProcessFile(DataObject.FileName));
    }

    const TCloudItem DataObject;

private:
    QString shown_;
};

const TCloudItem& item_of(const QTreeWidgetItem* node) {
    // The cast is unchecked, so the node must be a TCloudTreeViewItem.
    return static_cast<const TCloudTreeViewItem*>(node)->DataObject;
}

}  // namespace

void CloudTree::FillTreeView(const QList<TCloudItem>& drive) {
    clear();
    // With a list of its own, since the depth is the service's to choose. The nodes join the
    // tree at the end, which spares the view a notice for each.
    QList<QTreeWidgetItem*> top_level;
    std::vector<std::pair<QTreeWidgetItem*, const QList<TCloudItem>*>> pending = {
        {nullptr, &drive}};
    while (!pending.empty()) {
        const auto [parent, items] = pending.back();
        pending.pop_back();
        for (const TCloudItem& item : *items) {
            auto* node = new TCloudTreeViewItem(item);
            if (parent) {
                parent->addChild(node);
            } else {
                top_level.append(node);
            }
            // Points into the node's own copy of the item, which lives on the heap and stays put
            // while pending grows.
            if (!item.Folder.isEmpty()) pending.emplace_back(node, &node->DataObject.Folder);
        }
    }
    addTopLevelItems(top_level);
    // In an empty drive topLevelItem(0) is null, and nothing is selected.
    setCurrentItem(topLevelItem(0));
}

void CloudTree::ColorTreeView1(const QColor& color) {
    expandAll();
    if (!color.isValid()) return;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* node = topLevelItem(row);
        node->setForeground(0, color);
        for (int i = 0; i < node->childCount(); ++i) node->child(i)->setForeground(0, color);
    }
}

std::optional<TCloudItem> CloudTree::Selected() const {
    const QList<QTreeWidgetItem*> nodes = selectedItems();
    return nodes.isEmpty() ? std::nullopt : std::optional(item_of(nodes.first()));
}

void CloudTree::RemoveObject(const TCloudItem& item) {
    QTreeWidgetItemIterator node(this);
    while (*node && item_of(*node).Id != item.Id) ++node;
    // Deleting a node also takes it out of the tree. If no node has the Id, the iterator ends on
    // null, and the deletion does nothing.
    delete *node;
}

}  // namespace vexlo
