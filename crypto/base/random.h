#pragma once

#include <cstdint>

#include "crypto/base/status.h"

namespace vexlo {

/// Fills `count` bytes from /dev/random. Gives `status::random_failed` when the device does not
/// open or stops delivering; an interrupted read is taken up again.
[[nodiscard]] crypto_status rand_read_dev_random(std::uint32_t count, std::uint8_t* buffer);

/// The same from /dev/urandom.
[[nodiscard]] crypto_status rand_read_dev_urandom(std::uint32_t count, std::uint8_t* buffer);

/// A uniform value from 0 to 2^31 - 1, or the negative `status::random_failed`.
[[nodiscard]] std::int32_t rand_read_int31();

}  // namespace vexlo
