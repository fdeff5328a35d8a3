#pragma once

#include <exception>

#include <zip.h>

#include "crypto/base/Stream.h"

namespace vexlo {

/// Shows a stream to libzip: as the content of a member, or as the archive that it writes.
/// Must outlive the archive that it is given to.
class StreamSource {
public:
    explicit StreamSource(TStream& stream);
    StreamSource(const StreamSource&) = delete;
    StreamSource& operator=(const StreamSource&) = delete;
    ~StreamSource();

    /// Hands the source to `take`, which says whether libzip has accepted it.
    template <class Take>
    [[nodiscard]] bool GiveTo(const Take& take) {
        if (!take(source_)) return false;
        source_ = nullptr;
        return true;
    }

    /// An exception cannot pass through libzip. This raises the one that was held back, if any.
    void RaiseFailure() const;

private:
    static zip_int64_t Callback(void* self, void* data, zip_uint64_t size,
                                zip_source_cmd_t command) noexcept;
    zip_int64_t Serve(void* data, zip_uint64_t size, zip_source_cmd_t command);

    TStream& stream_;
    std::exception_ptr failure_;
    zip_error_t error_{};
    zip_source_t* source_;  ///< Null once libzip owns it.
};

}  // namespace vexlo
