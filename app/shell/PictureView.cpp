/*
 * Draws either a picture or an icon, centred in the frame. Setting one drops the other, and
 * paintEvent falls back to the icon whenever the picture is null. The scaled picture is kept
 * between paints.
 */
#include "app/shell/PictureView.h"

#include <QPainter>
#include <QStyle>

namespace vexlo {

PictureView::PictureView(QWidget* parent) : QFrame(parent) {
    setFrameShape(StyledPanel);
}

void PictureView::SetPicture(const QImage& picture) {
    picture_ = picture;
    // Must be dropped here: paintEvent compares sizes only, and would draw the old picture for a
    // new one of equal size.
    fitted_ = {};
    icon_ = {};
    update();
}

void PictureView::SetIcon(const QIcon& icon) {
    // Comes first, because it also clears the icon.
    SetPicture({});
    icon_ = icon;
}

void PictureView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const auto centred = [this](QSize natural) {
        const QSize size =
            natural.scaled(natural.boundedTo(contentsRect().size()), Qt::KeepAspectRatio);
        return QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size, contentsRect());
    };
    if (picture_.isNull()) return icon_.paint(&painter, centred({96, 96}));

    const QRect place = centred(picture_.size());
    // Scaled to device pixels, so that the picture stays sharp on a dense screen.
    const QSize pixels = place.size() * devicePixelRatio();
    if (fitted_.size() != pixels) {
        fitted_ = picture_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    painter.drawImage(place, fitted_);
}

}  // namespace vexlo
