#include "platform/tethering/Parcel.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "platform/conversions.h"
#include "platform/disk_reserve.h"

namespace vexlo::tethering {
namespace {

/// So that the places of waiting messages hold no more than 64 MiB of memory.
constexpr qint64 max_size_in_memory = 128 << 10;

bool has_room(const QString& folder, qint64 size, const Parcel::Holdings& others) {
    std::error_code error;
    const auto space = std::filesystem::space(to_path(folder), error);
    if (error || std::cmp_less(space.available, disk_reserve)) return false;
    const auto room = static_cast<std::uintmax_t>(space.available - disk_reserve);
    // Nothing is promised twice. While others wait, one sender may hold no more than half of the
    // room that there would be without any message, so that they always find some, however it
    // splits its messages and however long they wait; alone, it may have all.
    return std::cmp_less_equal(others.missing + size, room) &&
           (!others.others_wait ||
            std::cmp_less_equal(2 * (others.by_sender + size), room + others.written));
}

std::shared_ptr<QIODevice> open_nameless_file(const QString& folder) {
    QByteArray name = QFile::encodeName(folder) + "/.vexlo-XXXXXX";
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    ::unlink(name.constData());
    // Unbuffered, so that a full disk shows at the write, before the sender is told "taken".
    auto file = std::make_shared<QFile>();
    if (file->open(descriptor, QFile::ReadWrite | QFile::Unbuffered, QFile::AutoCloseHandle)) {
        return file;
    }
    ::close(descriptor);
    return nullptr;
}

std::shared_ptr<QIODevice> open_spool(qint64 size, const QString& folder,
                                      const Parcel::Holdings& others) {
    if (size > max_size_in_memory) {
        return has_room(folder, size, others) ? open_nameless_file(folder) : nullptr;
    }
    auto buffer = std::make_shared<QBuffer>();
    buffer->open(QBuffer::ReadWrite);
    return buffer;
}

/// Decoded piece by piece, so that the bytes are never in memory beside the text.
QString read_text(QIODevice& device) {
    constexpr qint64 piece_size = 64 << 10;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // UTF-16 has no more code units than UTF-8 has bytes.
    QString text(device.size(), Qt::Uninitialized);
    QChar* end = text.data();
    for (QByteArray piece; !(piece = device.read(piece_size)).isEmpty();) {
        end = decoder.appendToBuffer(end, piece);
    }
    text.truncate(end - text.constData());
    return text;
}

}  // namespace

std::shared_ptr<Parcel> Parcel::Create(qint64 description_size, qint64 stream_size,
                                       const QString& folder, const Holdings& others) {
    auto parcel = std::make_shared<Parcel>();
    parcel->description_ = {open_spool(description_size, folder, others), description_size,
                            description_size};
    Holdings with_description = others;
    if (parcel->description_.InFile()) {
        with_description.missing += description_size;
        with_description.by_sender += description_size;
    }
    parcel->stream_ = {open_spool(stream_size, folder, with_description), stream_size, stream_size};
    return parcel->description_.device && parcel->stream_.device ? parcel : nullptr;
}

bool Parcel::Spool::InFile() const {
    return size > max_size_in_memory;
}

qint64 Parcel::SpooledSize() const {
    return (description_.InFile() ? description_.size : 0) + (stream_.InFile() ? stream_.size : 0);
}

qint64 Parcel::SpooledMissing() const {
    return (description_.InFile() ? description_.missing : 0) +
           (stream_.InFile() ? stream_.missing : 0);
}

bool Parcel::Append(QByteArrayView bytes) {
    for (Spool* spool : {&description_, &stream_}) {
        const qint64 count = std::min<qint64>(bytes.size(), spool->missing);
        if (count > 0 && spool->device->write(bytes.data(), count) != count) return false;
        spool->missing -= count;
        bytes = bytes.sliced(count);
    }
    return true;
}

TRemoteResource Parcel::Open() const {
    description_.device->seek(0);
    stream_.device->seek(0);
    return {read_text(*description_.device), stream_.device, {}};
}

}  // namespace vexlo::tethering
