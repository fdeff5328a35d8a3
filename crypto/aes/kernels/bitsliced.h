#pragma once

#include <array>

#include "crypto/base/types.h"

/// The S-box as logic on whole words. A table would leak its secret index through the cache.
namespace vexlo::aes {

/// Up to 64 bytes, turned on their side: bit i of plane b is bit b of byte i.
using Planes = std::array<std::uint64_t, 8>;

/// Missing bytes count as zeros.
[[nodiscard]] Planes slice(ByteView bytes);
/// Writes as many bytes as `bytes` has.
void unslice(Planes planes, ByteSpan bytes);

void sub_bytes(Planes& planes);
void inv_sub_bytes(Planes& planes);

/// The sum of two sets of planes.
template <std::size_t Count>
[[nodiscard]] std::array<std::uint64_t, Count> operator^(
    std::array<std::uint64_t, Count> a, const std::array<std::uint64_t, Count>& b) {
    for (std::size_t bit = 0; bit < Count; ++bit) a[bit] ^= b[bit];
    return a;
}

}  // namespace vexlo::aes
