#include "crypto/base/random.h"

#include "crypto/base/Exception.h"
#include "crypto/base/FileStream.h"
#include "crypto/base/endian.h"

namespace vexlo {
namespace {

crypto_status read_device(const char* device, ByteSpan buffer) {
    try {
        return TFileStream(device).Fill(buffer) == buffer.size() ? status::ok
                                                                 : status::random_failed;
    } catch (const EFileError&) {
        return status::random_failed;
    }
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
    return static_cast<std::int32_t>(load_be<std::uint32_t>(bytes) & 0x7FFF'FFFF);
}

}  // namespace vexlo
