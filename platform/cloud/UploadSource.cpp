/*
 * Cuts a file into requests and checks, around each read, that it is still the file that was
 * opened. `Piece` hands out the bytes asked for and starts `Load` on another thread for those that
 * should follow; the next call collects them. `file_` is shared by both threads without a lock,
 * which holds because `Piece` waits for the reading ahead before it touches the file.
 */
#include "platform/cloud/UploadSource.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

#include <sys/stat.h>

#include "platform/conversions.h"

namespace vexlo {

UploadSource::UploadSource(const QString& path, Progress progress)
    : file_(to_path(path)),
      name_(QFileInfo(path).fileName()),
      version_(VersionNow()),
      size_(static_cast<qint64>(file_.Size())),
      progress_(std::move(progress)) {}

HttpRequest UploadSource::Piece(const QByteArray& method, const QUrl& url, qint64 offset,
                                qint64 count) {
    // `offset` must not lie beyond the size. With 10 bytes, a call for 4 from 8 on carries 2.
    count = std::min(count, size_ - offset);
    HttpRequest request{method, url, {{"Content-Type", "application/octet-stream"}}};
    std::optional<Ahead> ahead = std::exchange(ahead_, std::nullopt);
    const bool foreseen = ahead && ahead->offset == offset && ahead->count == count;
    // Waits even for a piece that nobody asked for, as `Load` below moves the position of the same
    // `file_`. An error from the other thread is raised here.
    Loaded piece = ahead ? ahead->piece.get() : Loaded();
    // It may have changed since that was read.
    if (foreseen) RequireUnchanged();
    if (!foreseen) piece = Load(offset, count);
    request.body = std::move(piece.bytes);
    last_digest_ = std::move(piece.digest);

    // A service that takes pieces one at a time would otherwise wait for each to be read.
    const qint64 next = offset + count;
    // Foresees a call of the same length: of 10 bytes in pieces of 4, it reads 4 from 4 on, then 2
    // from 8 on. Any other call discards what was read.
    if (count > 0 && next < size_) {
        const qint64 next_count = std::min(count, size_ - next);
        ahead_ =
            Ahead{next, next_count,
                  std::async(std::launch::async, [=, this] { return Load(next, next_count); })};
    }
    request.repeatable = false;
    request.piece_of_session = offset + count < size_;
    // A caller may wrap the body in a form, whose bytes are not the file's.
    request.sent = [=, this](qint64 sent) { progress_(offset + std::min(sent, count), size_); };
    return request;
}

UploadSource::Loaded UploadSource::Load(qint64 offset, qint64 count) {
    QByteArray bytes(count, Qt::Uninitialized);
    const ByteSpan span(reinterpret_cast<std::uint8_t*>(bytes.data()), count);
    file_.SetPosition(offset);
    if (file_.Fill(span) != span.size()) ChangedAfterAll();
    // Checked after the bytes are in, so that a change during the read is noticed too.
    RequireUnchanged();
    QByteArray digest = digest_ ? digest_(bytes) : QByteArray();
    return {std::move(bytes), std::move(digest)};
}

std::optional<UploadSource::Version> UploadSource::VersionNow() const {
    struct stat info {};
    // Asks by path, not by the open file, so a file put in its place shows as another inode.
    if (::stat(file_.Path().c_str(), &info) != 0) return std::nullopt;
#ifdef __APPLE__
    const timespec modified = info.st_mtimespec, changed = info.st_ctimespec;
#else
    const timespec modified = info.st_mtim, changed = info.st_ctim;
#endif
    return Version{info.st_dev,     info.st_ino,      static_cast<std::uint64_t>(info.st_size),
                   modified.tv_sec, modified.tv_nsec, changed.tv_sec,
                   changed.tv_nsec};
}

void UploadSource::RequireUnchanged() const {
    const std::optional<Version> now = VersionNow();
    // Without the test of `version_`, a file that could not be examined at either time would pass,
    // as two empty optionals are equal.
    if (!version_ || now != version_ || std::cmp_not_equal(file_.Size(), size_)) {
        ChangedAfterAll();
    }
}

void UploadSource::ChangedAfterAll() const {
    fail(QString("The file \"%1\" changed while it was being uploaded.").arg(name_));
}

HttpRequest UploadSource::Range(const QUrl& url, qint64 offset, qint64 count) {
    HttpRequest request = Piece("PUT", url, offset, count);
    const QString range = request.body.isEmpty()
                              ? "*"
                              : QString("%1-%2").arg(offset).arg(offset + request.body.size() - 1);
    request.headers["Content-Range"] = QString("bytes %1/%2").arg(range).arg(size_).toLatin1();
    return request;
}

}  // namespace vexlo
