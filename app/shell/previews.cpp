/*
 * Reads files through a size-limited stream or Qt's image reader and hands back text, a picture or
 * unchanged picture bytes. Text and picture reading raise on failure, whereas read_picture_file
 * answers an unusable file with an empty array. Its last test is picture_from_file_bytes, so bytes
 * that it returns have already been decoded once.
 */
#include "app/shell/previews.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>

#include "crypto/files/FileStream.h"
#include "platform/conversions.h"

namespace vexlo {

TextPreview read_text(const QString& path, qsizetype limit) {
    TFileStream file(to_path(path));
    // One byte beyond the limit tells a longer file from one that just fits: with a limit of 4, a
    // 5-byte file fills 5 bytes, so whole is false and only 4 are decoded.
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

QByteArray read_picture_file(const QString& path, qint64 most_bytes) {
    // Such a file of a few megabytes may still declare gigapixels.
    constexpr qint64 most_pixels = 25'000'000;
    if (QFileInfo(path).size() > most_bytes) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The file may have grown since its size was checked, so the read is bounded too.
    const QByteArray bytes = file.read(most_bytes + 1);
    if (bytes.size() > most_bytes) return {};

    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Tested before any full decoding. The product needs 64 bits: 50,000 by 50,000 is
    // 2,500,000,000, too much for a 32-bit int.
    if (size.isEmpty() || qint64{size.width()} * size.height() > most_pixels) return {};
    return picture_from_file_bytes(bytes).isNull() ? QByteArray() : bytes;
}

QImage picture_from_file_bytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

QByteArray to_png(const QImage& picture) {
    QBuffer png;
    if (!picture.save(&png, "PNG")) fail("The picture cannot be written as PNG.");
    return png.data();
}

}  // namespace vexlo
