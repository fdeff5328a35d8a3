#pragma once

#include "crypto/aes/kernels/ghash_kernels.h"
#include "crypto/aes/kernels/x86.h"

namespace vexlo::ghash {

using x86::byte_reversal;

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

/// Both halves of `x` added, in each half.
[[nodiscard]] inline __m128i halves_added(__m128i x) {
    return x ^ _mm_shuffle_epi32(x, 0x4E);
}

/// A sum of products that waits for one reduction. Each product takes three multiplications: the
/// product of the sums of the halves holds both cross terms, besides the other two.
struct Products {
    __m128i low{}, sums{}, high{};

    /// `b_halves` is `halves_added(b)`.
    [[gnu::target("pclmul")]] void Add(__m128i a, __m128i b, __m128i b_halves) {
        low ^= _mm_clmulepi64_si128(a, b, 0x00);
        sums ^= _mm_clmulepi64_si128(halves_added(a), b_halves, 0x00);
        high ^= _mm_clmulepi64_si128(a, b, 0x11);
    }

    [[nodiscard, gnu::target("pclmul")]] __m128i Reduce() const {
        return reduce(low, sums ^ low ^ high, high);
    }
};

/// Adds to `sum` the blocks of `group`, each as it was read, and multiplies by the key for each.
/// `powers` ends with as many powers of the key as there are blocks; `power_halves` gives
/// `halves_added` of each of those.
[[nodiscard, gnu::target("pclmul,ssse3")]] inline __m128i hash_group(const Element* powers,
                                                                     const __m128i* power_halves,
                                                                     __m128i sum, ByteView group) {
    Products products;
    for (std::size_t at = 0; at < group.size(); at += block_size) {
        products.Add(_mm_shuffle_epi8(x86::load(&group[at]), byte_reversal()) ^ sum,
                     x86::load(powers++), *power_halves++);
        sum = __m128i{};
    }
    return products.Reduce();
}

}  // namespace vexlo::ghash
