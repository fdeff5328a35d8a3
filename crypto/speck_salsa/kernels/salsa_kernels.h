#pragma once

#include <array>

#include "crypto/base/types.h"

namespace vexlo::salsa {

inline constexpr std::size_t block_size = 64;

using State = std::array<std::uint32_t, 16>;

/// The one word of the state that differs from block to block.
inline constexpr std::size_t counter_word = 9;

/// Adds to `data` the core's output for `state`, then for the next value of its counter, and so on.
void crypt_portable(const State& state, ByteSpan data);

#if defined(__x86_64__)
/// Needs `cpu::avx2`.
void crypt_avx2(const State& state, ByteSpan data);
/// Needs `cpu::avx512`.
void crypt_avx512(const State& state, ByteSpan data);
#endif

}  // namespace vexlo::salsa
