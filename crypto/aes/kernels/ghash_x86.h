#pragma once

#include "crypto/aes/kernels/ghash_kernels.h"
#include "crypto/aes/kernels/x86.h"

namespace vexlo::ghash {

/// For `_mm_shuffle_epi8`.
[[nodiscard]] inline __m128i byte_reversal() {
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

/// Adds the multiple of the modulus that clears the lower word, and drops that word.
[[nodiscard, gnu::target("pclmul")]] inline __m128i fold(__m128i words) {
    const __m128i swapped = _mm_shuffle_epi32(words, 0x4E);
    return swapped ^
           _mm_clmulepi64_si128(words, _mm_set1_epi64x(static_cast<long long>(modulus_high)), 0x00);
}

/// Divides low + middle * x^64 + high * x^128 by x^128.
[[nodiscard, gnu::target("pclmul")]] inline __m128i reduce(__m128i low, __m128i middle,
                                                           __m128i high) {
    return fold(fold(low) ^ middle) ^ high;
}

}  // namespace vexlo::ghash
