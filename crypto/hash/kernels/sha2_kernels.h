#pragma once

#include "crypto/base/types.h"

// Older versions of Clang offer the intrinsics only when the whole program may use them.
#if defined(__aarch64__) && (defined(__ARM_FEATURE_SHA2) || !defined(__clang__))
#define VEXLO_SHA256_ARMV8
#endif

/// Each kernel folds `blocks`, a whole number of them, into the eight words of `state` with the
/// round constants `k`.
namespace vexlo::sha2 {

void compress_portable(std::uint32_t* state, ByteView blocks, const std::uint32_t* k);
void compress_portable(std::uint64_t* state, ByteView blocks, const std::uint64_t* k);

#if defined(__x86_64__)
/// Needs `cpu::sha256`.
void compress_x86(std::uint32_t* state, ByteView blocks, const std::uint32_t* k);
/// Needs `cpu::avx2` and `cpu::bmi2`.
void compress_avx2(std::uint64_t* state, ByteView blocks, const std::uint64_t* k);
#elif defined(VEXLO_SHA256_ARMV8)
/// Needs `cpu::sha256`.
void compress_armv8(std::uint32_t* state, ByteView blocks, const std::uint32_t* k);
#endif

}  // namespace vexlo::sha2
