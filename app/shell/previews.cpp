#include "app/shell/previews.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>

#include "crypto/base/FileStream.h"
#include "platform/conversions.h"

namespace vexlo {

TextPreview read_text(const QString& path, qsizetype limit) {
    TFileStream file(to_path(path));
    SecretBytes bytes(limit + 1);
    const auto count = static_cast<qsizetype>(file.Fill(bytes));
    const bool whole = count <= limit;

    // A character that the limit cuts in two is dropped; one that the file cuts is an error.
    QStringDecoder decode(QStringDecoder::Utf8,
                          whole ? QStringDecoder::Flag::Stateless : QStringDecoder::Flag::Default);
    const QString text = decode(QByteArrayView(bytes.data(), std::min(count, limit)));
    return {text, whole, !decode.hasError() && !text.contains(QChar::Null)};
}

QImage read_picture(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull()) fail("Cannot show the picture \"" + path + "\". " + reader.errorString());
    return picture;
}

QByteArray read_thumbnail(const QString& path, int side) {
    constexpr qint64 most_bytes = 16 << 20;
    constexpr qint64 most_pixels = 8'000'000;
    if (QFileInfo(path).size() > most_bytes) return {};

    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // JPEG alone can be decoded straight to an eighth of its size.
    const qint64 pixels =
        qint64{size.width()} * size.height() / (reader.format() == "jpeg" ? 8 : 1);
    if (size.isEmpty() || pixels > most_pixels) return {};

    reader.setScaledSize(
        size.scaled(size.boundedTo({side, side}), Qt::KeepAspectRatio).expandedTo({1, 1}));
    const QImage picture = reader.read();
    return picture.isNull() ? QByteArray() : to_png(picture);
}

QByteArray to_png(const QImage& picture) {
    QBuffer png;
    if (!picture.save(&png, "PNG")) fail("The picture cannot be written as PNG.");
    return png.data();
}

}  // namespace vexlo
