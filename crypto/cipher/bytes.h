#pragma once

#include <algorithm>

#include "crypto/base/types.h"

namespace vexlo {

/// Removes up to `count` bytes from the front of `bytes`, and gives them.
template <class Byte>
[[nodiscard]] std::span<Byte> take(std::span<Byte>& bytes, std::size_t count) {
    const std::span<Byte> front = bytes.first(std::min(count, bytes.size()));
    bytes = bytes.subspan(front.size());
    return front;
}

[[nodiscard]] constexpr std::size_t round_down(std::size_t count, std::size_t unit) {
    return count - count % unit;
}

[[nodiscard]] constexpr std::size_t round_up(std::size_t count, std::size_t unit) {
    return round_down(count + unit - 1, unit);
}

/// Adds as many bytes of `mask` as `data` has. The two do not overlap.
inline void xor_into(ByteSpan data, const std::uint8_t* __restrict mask) {
    for (std::size_t i = 0; i < data.size(); ++i) data[i] ^= mask[i];
}

}  // namespace vexlo
