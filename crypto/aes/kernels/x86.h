#pragma once

#include <immintrin.h>

/// Unaligned access to vectors, for the x86 kernels.
namespace vexlo::x86 {

[[nodiscard]] inline __m128i load(const void* bytes) {
    return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}

inline void store(__m128i vector, void* bytes) {
    _mm_storeu_si128(static_cast<__m128i*>(bytes), vector);
}

[[nodiscard, gnu::target("avx2")]] inline __m256i load_wide(const void* bytes) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(bytes));
}

[[gnu::target("avx2")]] inline void store_wide(__m256i vector, void* bytes) {
    _mm256_storeu_si256(static_cast<__m256i*>(bytes), vector);
}

}  // namespace vexlo::x86
