#pragma once

#include <QString>
#include <functional>
#include <future>
#include <optional>

#include "crypto/files/FileStream.h"
#include "platform/cloud/HttpClient.h"

namespace vexlo {

/// A local file on its way up, one piece in memory at a time, and the next on its way there.
class UploadSource {
public:
    /// Is told how many bytes of the file have gone out, and how many it has.
    using Progress = std::function<void(qint64 position, qint64 total)>;

    UploadSource(const QString& path, Progress progress);
    /// The reading ahead works on this object.
    UploadSource(const UploadSource&) = delete;
    UploadSource& operator=(const UploadSource&) = delete;

    [[nodiscard]] const QString& Name() const { return name_; }
    [[nodiscard]] qint64 Size() const { return size_; }

    /// A request that carries up to `count` bytes from `offset` on, and reports their progress.
    /// It is not `repeatable`: a session takes a piece at its offset once, and the piece that
    /// completes the file may make it; any other is a `piece_of_session`. Raises when the file has
    /// changed since it was opened.
    [[nodiscard]] HttpRequest Piece(const QByteArray& method, const QUrl& url, qint64 offset,
                                    qint64 count);

    /// Has `digest` work out a digest of each piece as it is read, beside the upload of the last,
    /// before the first piece is asked for. `LastDigest` then gives that of the last piece.
    void DigestEachPiece(std::function<QByteArray(const QByteArray&)> digest) {
        digest_ = std::move(digest);
    }
    [[nodiscard]] const QByteArray& LastDigest() const { return last_digest_; }

    /// The same as a PUT that says with "Content-Range" which bytes these are.
    [[nodiscard]] HttpRequest Range(const QUrl& url, qint64 offset, qint64 count);

private:
    /// What tells one version of a file from another: which file the path leads to, its size and
    /// its times. A file that is edited in place may keep its size.
    struct Version {
        std::uint64_t device, inode, size;
        std::int64_t modified_seconds, modified_nanoseconds, changed_seconds, changed_nanoseconds;
        bool operator==(const Version&) const = default;
    };
    [[nodiscard]] std::optional<Version> VersionNow() const;
    /// Raises unless the path still leads to the file as it was when it was opened.
    void RequireUnchanged() const;
    [[noreturn]] void ChangedAfterAll() const;

    struct Loaded {
        QByteArray bytes;
        QByteArray digest;
    };
    /// A piece and its digest. Raises when the file has changed.
    Loaded Load(qint64 offset, qint64 count);

    /// The piece after the last, read while that one travels.
    struct Ahead {
        qint64 offset;
        qint64 count;
        std::future<Loaded> piece;
    };

    TFileStream file_;
    QString name_;
    std::optional<Version> version_;
    qint64 size_;
    Progress progress_;
    std::function<QByteArray(const QByteArray&)> digest_;
    QByteArray last_digest_;
    std::optional<Ahead> ahead_;  ///< Last, so that it is waited for first.
};

}  // namespace vexlo
