#pragma once

#include <QString>
#include <functional>
#include <future>
#include <optional>

#include "crypto/base/FileStream.h"
#include "platform/cloud/HttpClient.h"

namespace vexlo {

/// A local file on its way up, one piece in memory at a time, and the next on its way there.
class UploadSource {
public:
    /// Is told how many bytes of the file have gone out, and how many it has.
    using Progress = std::function<void(qint64 position, qint64 total)>;

    UploadSource(const QString& path, Progress progress);

    [[nodiscard]] const QString& Name() const { return name_; }
    [[nodiscard]] qint64 Size() const { return size_; }

    /// A request that carries up to `count` bytes from `offset` on, and reports their progress.
    /// It is `repeatable` unless it completes the file. Raises when the file has changed its size.
    [[nodiscard]] HttpRequest Piece(const QByteArray& method, const QUrl& url, qint64 offset,
                                    qint64 count);

    /// The same as a PUT that says with "Content-Range" which bytes these are.
    [[nodiscard]] HttpRequest Range(const QUrl& url, qint64 offset, qint64 count);

private:
    /// The bytes of a piece. Raises when the file has changed its size.
    QByteArray Read(qint64 offset, qint64 count);

    /// The piece after the last, read while that one travels.
    struct Ahead {
        qint64 offset;
        qint64 count;
        std::future<QByteArray> bytes;
    };

    TFileStream file_;
    QString name_;
    qint64 size_;
    Progress progress_;
    std::optional<Ahead> ahead_;  ///< Last, so that it is waited for first.
};

}  // namespace vexlo
