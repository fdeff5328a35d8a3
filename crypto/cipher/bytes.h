#pragma once

#include <algorithm>
#include <cstring>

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
inline void xor_into(ByteSpan data, const std::uint8_t* mask) {
    using Vector [[gnu::vector_size(16)]] = std::uint8_t;
    const std::size_t whole = round_down(data.size(), sizeof(Vector));
#pragma GCC unroll 8
    for (std::size_t at = 0; at < whole; at += sizeof(Vector)) {
        Vector a, b;
        std::memcpy(&a, &data[at], sizeof a);
        std::memcpy(&b, &mask[at], sizeof b);
        a ^= b;
        std::memcpy(&data[at], &a, sizeof a);
    }
    for (std::size_t at = whole; at < data.size(); ++at) data[at] ^= mask[at];
}

}  // namespace vexlo
