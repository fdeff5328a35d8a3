#pragma once

#include <QImage>

/// Reading files to show them, at a cost that does not grow with the file.
namespace vexlo {

struct TextPreview {
    QString text;
    bool whole;  ///< The file ends within the limit.
    bool plain;  ///< What was read is UTF-8 without a zero byte.
};

/// The start of a file, up to `limit` bytes. Raises when the file cannot be read.
[[nodiscard]] TextPreview read_text(const QString& path, qsizetype limit);

/// A picture, the right way up. Raises when there is none, or it is too large for memory.
[[nodiscard]] QImage read_picture(const QString& path);

/// The bytes of a picture file of at most `most_bytes`, as they stand. Empty when the file is
/// larger, holds no picture, or holds one that would take noticeably long to decode.
[[nodiscard]] QByteArray read_picture_file(const QString& path, qint64 most_bytes);

/// The picture that `read_picture_file` gave, the right way up. Null when there is none.
[[nodiscard]] QImage picture_from_file_bytes(const QByteArray& bytes);

[[nodiscard]] QByteArray to_png(const QImage& picture);

}  // namespace vexlo
