#pragma once

#include <QStyledItemDelegate>

#include "app/shell/Settings.h"

namespace vexlo {

/// Draws a file or folder as a tile in the colour of its kind.
class TileDelegate : public QStyledItemDelegate {
public:
    static constexpr int is_folder_role = Qt::UserRole;

    TileDelegate(const Settings& settings, QObject* parent)
        : QStyledItemDelegate(parent), settings_(settings) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const Settings& settings_;
};

}  // namespace vexlo
