#include "platform/tethering/Parcel.h"

#include <QBuffer>
#include <QFile>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "platform/conversions.h"

namespace vexlo::tethering {
namespace {

constexpr qint64 max_size_in_memory = 256 << 10;
/// A peer may not take the last of the disk from the user.
constexpr qint64 disk_reserve = 64 << 20;

bool has_room(const QString& folder, qint64 size) {
    std::error_code error;
    const auto space = std::filesystem::space(to_path(folder), error);
    return !error && std::cmp_greater_equal(space.available, size + disk_reserve);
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

std::shared_ptr<QIODevice> open_spool(qint64 size, const QString& folder, qint64 promised) {
    if (size > max_size_in_memory) {
        return has_room(folder, promised + size) ? open_nameless_file(folder) : nullptr;
    }
    auto buffer = std::make_shared<QBuffer>();
    buffer->open(QBuffer::ReadWrite);
    return buffer;
}

}  // namespace

std::shared_ptr<Parcel> Parcel::Create(qint64 description_size, qint64 stream_size,
                                       const QString& folder, qint64 promised) {
    auto parcel = std::make_shared<Parcel>();
    parcel->description_ = {open_spool(description_size, folder, promised), description_size};
    parcel->stream_ = {open_spool(stream_size, folder, promised + description_size), stream_size};
    return parcel->description_.device && parcel->stream_.device ? parcel : nullptr;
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
    return {QString::fromUtf8(description_.device->readAll()), stream_.device};
}

}  // namespace vexlo::tethering
