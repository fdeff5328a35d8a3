#pragma once

#include <QTreeWidget>
#include <optional>

#include "platform/cloud/CloudItem.h"

namespace vexlo {

/// The folders and files of a cloud storage. It hands out copies of items and never a node, since
/// the tree can be emptied while an operation is under way.
class CloudTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    /// Replaces all nodes, and selects the first.
    void FillTreeView(const QList<TCloudItem>& drive);
    /// Expands every node, and gives the first two levels `color` if it is valid.
    void ColorTreeView1(const QColor& color);

    [[nodiscard]] std::optional<TCloudItem> Selected() const;
    /// Takes the item's node out, with all below it.
    void RemoveObject(const TCloudItem& item);
};

}  // namespace vexlo
