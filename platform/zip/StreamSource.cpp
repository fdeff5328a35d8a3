/*
 * Lets libzip drive a TStream through a single callback. The constructor registers Callback with
 * the object's own address, so the object has to stay where it was built. Callback passes each
 * command to Serve, which answers it from the stream, and turns exceptions into libzip errors. An
 * exception waits in failure_ until the caller asks for it with RaiseFailure, once libzip has
 * returned.
 */
#include "platform/zip/StreamSource.h"

#include <new>

namespace vexlo {

StreamSource::StreamSource(TStream& stream)
    : stream_(stream), source_(zip_source_function_create(Callback, this, nullptr)) {
    if (!source_) throw std::bad_alloc();
}

StreamSource::~StreamSource() {
    // Frees a source that libzip has not taken. After a successful GiveTo the pointer is null,
    // which zip_source_free ignores.
    zip_source_free(source_);
}

void StreamSource::RaiseFailure() const {
    if (failure_) std::rethrow_exception(failure_);
}

zip_int64_t StreamSource::Callback(void* self, void* data, zip_uint64_t size,
                                   zip_source_cmd_t command) noexcept {
    auto& source = *static_cast<StreamSource*>(self);
    try {
        return source.Serve(data, size, command);
    } catch (...) {
        source.failure_ = std::current_exception();
        zip_error_set(&source.error_, ZIP_ER_INTERNAL, 0);
        return -1;
    }
}

zip_int64_t StreamSource::Serve(void* data, zip_uint64_t size, zip_source_cmd_t command) {
    const ByteSpan bytes(static_cast<std::uint8_t*>(data), size);
    switch (command) {
        case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, size);
        case ZIP_SOURCE_STAT: {
            auto* info = static_cast<zip_stat_t*>(data);
            zip_stat_init(info);
            info->size = stream_.Size();
            info->valid = ZIP_STAT_SIZE;
            return sizeof *info;
        }
        case ZIP_SOURCE_READ: return static_cast<zip_int64_t>(stream_.Read(bytes));
        case ZIP_SOURCE_WRITE: stream_.Write(bytes); return std::ssize(bytes);
        case ZIP_SOURCE_TELL:
        case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(stream_.Position());
        case ZIP_SOURCE_SEEK:
        case ZIP_SOURCE_SEEK_WRITE: {
            // libzip packs the offset and its origin into `data`. At position 100 of 500 bytes,
            // -20 from the current position gives 80; a target before 0 or past 500 gives -1 and
            // fills error_.
            const zip_int64_t position = zip_source_seek_compute_offset(
                stream_.Position(), stream_.Size(), data, size, &error_);
            if (position < 0) return -1;
            stream_.SetPosition(position);
            return 0;
        }
        // Opening, closing, committing and discarding are up to the stream's owner.
        default: return 0;
    }
}

}  // namespace vexlo
