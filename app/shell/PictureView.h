#pragma once

#include <QFrame>
#include <QIcon>
#include <QImage>

namespace vexlo {

/// Shows a picture as large as fits, or an icon in its place.
class PictureView : public QFrame {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    /// Null while an icon is shown.
    [[nodiscard]] const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);

    [[nodiscard]] const QIcon& Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QImage fitted_;  ///< `picture_` at the size it was last drawn.
    QIcon icon_;
};

}  // namespace vexlo
