/*
 * Fills buffers from the system's random devices, opening and closing the device on each call, and
 * derives a non-negative integer from four such bytes.
 */
#include "crypto/base/random.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "crypto/base/endian.h"
#include "crypto/base/types.h"

namespace vexlo {
namespace {

crypto_status read_device(const char* device, ByteSpan buffer) {
    const int descriptor = ::open(device, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return status::random_failed;
    std::size_t have = 0;
    while (have < buffer.size()) {
        const ssize_t got = ::read(descriptor, buffer.data() + have, buffer.size() - have);
        // A read may deliver less than asked, so the loop goes on from `have`; an interrupted one
        // has delivered nothing and is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    return have == buffer.size() ? status::ok : status::random_failed;
}

}  // namespace

crypto_status rand_read_dev_random(std::uint32_t count, std::uint8_t* buffer) {
    return read_device("/dev/random", {buffer, count});
}

crypto_status rand_read_dev_urandom(std::uint32_t count, std::uint8_t* buffer) {
    return read_device("/dev/urandom", {buffer, count});
}

std::int32_t rand_read_int31() {
    std::uint8_t bytes[4];
    if (const crypto_status failure = rand_read_dev_random(sizeof bytes, bytes)) return failure;
    // Clearing the top bit keeps a value from looking like a negative failure code: FF FF FF FF
    // gives 2147483647.
    return static_cast<std::int32_t>(load_be<std::uint32_t>(bytes) & 0x7FFF'FFFF);
}

}  // namespace vexlo
