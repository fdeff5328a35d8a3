/*
 * Builds the tree lazily: a node's text is one folder name, and path_of joins these texts from the
 * root down to find the folder on disk. Expanding a node runs read_folder, which matches its
 * children to the disk, and a new current node is sent on as FolderChosen. Mark walks down from
 * the root and does the reading itself, with signals off.
 */
#include "app/workspace/FolderTree.h"

#include <QDir>

#include "app/shell/file_kinds.h"
#include "app/shell/paths.h"

namespace vexlo {
namespace {

QTreeWidgetItem* new_node(const QString& name) {
    auto* node = new QTreeWidgetItem(QStringList(name));
    node->setIcon(0, folder_icon());
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return node;
}

QString path_of(const QTreeWidgetItem* node) {
    return node->parent() ? join_path(path_of(node->parent()), node->text(0)) : node->text(0);
}

/// Nodes that are still there stay, with all that is open below them.
void read_folder(QTreeWidgetItem* node) {
    const QStringList names = QDir(path_of(node)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Starts with all names and loses those that have a node, so what remains needs a new one. The
    // rows run backwards because a deletion shifts the later ones.
    QSet<QString> missing(names.begin(), names.end());
    for (int row = node->childCount() - 1; row >= 0; --row) {
        if (!missing.remove(node->child(row)->text(0))) delete node->child(row);
    }
    for (int row = 0; row < names.size(); ++row) {
        if (missing.contains(names[row])) {
            node->insertChild(std::min(row, node->childCount()), new_node(names[row]));
        }
    }
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

/// Adds it if need be: the way to a folder may lead through hidden and unreadable ones.
QTreeWidgetItem* child_named(QTreeWidgetItem* node, const QString& name) {
    for (int row = 0; row < node->childCount(); ++row) {
        if (node->child(row)->text(0) == name) return node->child(row);
    }
    // A hidden folder added here lasts until its parent is read again, since read_folder deletes
    // nodes that the listing lacks.
    node->addChild(new_node(name));
    return node->child(node->childCount() - 1);
}

}  // namespace

FolderTree::FolderTree(QWidget* parent) : QTreeWidget(parent) {
    addTopLevelItem(new_node(QDir::rootPath()));
    connect(this, &QTreeWidget::itemExpanded, this, read_folder);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](const QTreeWidgetItem* node) {
        if (node) emit FolderChosen(path_of(node));
    });
}

void FolderTree::Mark(const QString& folder) {
    // Blocks itemExpanded, which is why the loop calls read_folder, and currentItemChanged, which
    // would emit FolderChosen.
    const QSignalBlocker silence(this);
    QTreeWidgetItem* node = topLevelItem(0);
    for (const QString& name : folder.split(FILE_DELIM, Qt::SkipEmptyParts)) {
        if (!node->isExpanded()) read_folder(node);
        node->setExpanded(true);
        node = child_named(node, name);
    }
    setCurrentItem(node);
}

void FolderTree::showEvent(QShowEvent* event) {
    QTreeWidget::showEvent(event);
    scrollToItem(currentItem());
}

}  // namespace vexlo
