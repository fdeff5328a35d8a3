/*
 * Folds 64-byte blocks into the SHA-256 state with the x86 SHA instructions. The eight variables
 * are regrouped once before the first block and put back in order after the last, so the loop
 * itself only schedules words, runs rounds and adds the earlier state.
 */
#include "crypto/hash/kernels/sha2_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace vexlo::sha2 {
namespace {

__m128i load(const void* memory) {
    return _mm_loadu_si128(static_cast<const __m128i*>(memory));
}

}  // namespace

[[gnu::target("sha,sse4.1")]] void compress_x86(std::uint32_t* state, ByteView blocks,
                                                const std::uint32_t* k) {
    const __m128i big_endian = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    constexpr int swap_pairs = _MM_SHUFFLE(2, 3, 0, 1);

    // The instructions want the variables in this order; the names list the highest lane first.
    const __m128i cdab = _mm_shuffle_epi32(load(state), swap_pairs);
    const __m128i ghef = _mm_shuffle_epi32(load(state + 4), swap_pairs);
    __m128i abef = _mm_unpacklo_epi64(ghef, cdab);
    __m128i cdgh = _mm_unpackhi_epi64(ghef, cdab);

    for (; !blocks.empty(); blocks = blocks.subspan(64)) {
        const __m128i abef_before = abef;
        const __m128i cdgh_before = cdgh;

        __m128i w[4];  // The last sixteen words of the schedule.
#pragma GCC unroll 16
        for (unsigned i = 0; i < 16; ++i) {
            __m128i& words = w[i % 4];
            if (i < 4) {
                words = _mm_shuffle_epi8(load(&blocks[16 * i]), big_endian);
            } else {
                // At i = 4 this joins words 9 to 12, each seven before one of words 16 to 19.
                const __m128i seven_back = _mm_alignr_epi8(w[(i - 1) % 4], w[(i - 2) % 4], 4);
                words = _mm_add_epi32(_mm_sha256msg1_epu32(words, w[(i - 3) % 4]), seven_back);
                // This step comes last because it needs the finished sums: words 18 and 19 depend
                // on 16 and 17, which the instruction works out itself.
                words = _mm_sha256msg2_epu32(words, w[(i - 1) % 4]);
            }
            // Two rounds each, after which the two halves of the state have changed places.
            const __m128i input = _mm_add_epi32(words, load(k + 4 * i));
            // The instruction reads only the two lower lanes of `input` and returns the new a, b,
            // e and f; the old ones serve as the new c, d, g and h. The second call takes the
            // upper two lanes, and both names fit their contents again.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, input);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_unpackhi_epi64(input, input));
        }

        abef = _mm_add_epi32(abef, abef_before);
        cdgh = _mm_add_epi32(cdgh, cdgh_before);
    }

    auto* const halves = reinterpret_cast<__m128i*>(state);
    _mm_storeu_si128(halves, _mm_shuffle_epi32(_mm_unpackhi_epi64(abef, cdgh), swap_pairs));
    _mm_storeu_si128(halves + 1, _mm_shuffle_epi32(_mm_unpacklo_epi64(abef, cdgh), swap_pairs));
}

}  // namespace vexlo::sha2

#endif
