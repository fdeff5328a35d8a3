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

/// For `_mm_shuffle_epi8`. A counter block with its bytes reversed has the count in its lowest
/// lane.
[[nodiscard]] inline __m128i byte_reversal() {
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

[[nodiscard, gnu::target("avx2")]] inline __m256i load_wide(const void* bytes) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(bytes));
}

[[gnu::target("avx2")]] inline void store_wide(__m256i vector, void* bytes) {
    _mm256_storeu_si256(static_cast<__m256i*>(bytes), vector);
}

}  // namespace vexlo::x86
