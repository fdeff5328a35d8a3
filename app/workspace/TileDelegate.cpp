/*
 * Draws one tile from the name and the folder flag in its index. The flag picks folder or file
 * looks, and for files the kind found from the name picks both tint and icon. Painting relies on
 * the height that the size hint asks for, since both are built from the same icon side and
 * padding.
 */
#include "app/workspace/TileDelegate.h"

#include <QPainter>

#include "app/shell/file_kinds.h"

namespace vexlo {
namespace {

constexpr int icon_side = 36;
constexpr int padding = 10;
constexpr QRgb folder_color = 0xd08a16;

}  // namespace

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const QString name = index.data().toString();
    const bool is_folder = index.data(is_folder_role).toBool();
    const bool marked = option.state.testFlag(QStyle::State_Selected);
    const FileKind kind = ProcessFile(name);

    // A tint rather than a solid colour, so that the theme's text stays readable, light or dark.
    QColor tint = is_folder ? QColor(folder_color) : color_of(kind);
    tint.setAlphaF(marked ? 0.4F : 0.16F);

    // The painter is shared with the tiles drawn after this one, so its pen, brush and hints must
    // be put back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(marked ? QPen(option.palette.highlight(), 2) : Qt::NoPen);
    painter->setBrush(tint);
    // Drawn one pixel inside the tile, so that the outer half of the two-pixel border is not cut
    // off.
    painter->drawRoundedRect(option.rect.adjusted(1, 1, -1, -1), 6, 6);

    const QRect inside = option.rect.adjusted(padding / 2, padding, -padding / 2, -padding);
    const QIcon icon = is_folder ? folder_icon() : icon_of(kind);
    icon.paint(painter, {inside.topLeft(), QSize(inside.width(), icon_side)});

    // The pen still belongs to the border, and an unmarked tile has none, which would leave the
    // name invisible.
    painter->setPen(settings_.FONT_COLOR.isValid() ? settings_.FONT_COLOR
                                                   : option.palette.text().color());
    painter->drawText(inside, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(name, Qt::ElideMiddle, inside.width()));
    painter->restore();
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem& option,
                             const QModelIndex& /*index*/) const {
    const int line = option.fontMetrics.height();
    // With a 16 pixel line the height is 36 + 16 + 30 = 82. Painting takes 10 off top and bottom,
    // and the remaining 62 hold the icon, a gap of 10 and the name.
    return {9 * line, icon_side + line + 3 * padding};
}

}  // namespace vexlo
