#include "crypto/hash/kernels/sha1_kernels.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace vexlo::sha1 {
namespace {

__m128i load(const void* memory) {
    return _mm_loadu_si128(static_cast<const __m128i*>(memory));
}

/// Four rounds with the function and constant of rounds 20 * `group` to 20 * `group` + 19. The
/// instruction takes the group only as an immediate.
[[gnu::always_inline, gnu::target("sha")]] inline __m128i four_rounds(__m128i abcd, __m128i input,
                                                                      unsigned group) {
    switch (group) {
        case 0: return _mm_sha1rnds4_epu32(abcd, input, 0);
        case 1: return _mm_sha1rnds4_epu32(abcd, input, 1);
        case 2: return _mm_sha1rnds4_epu32(abcd, input, 2);
        default: return _mm_sha1rnds4_epu32(abcd, input, 3);
    }
}

}  // namespace

[[gnu::target("sha,sse4.1")]] void compress_x86(std::uint32_t* state, ByteView blocks) {
    // The words with a in the highest lane, as the instructions want them; e is apart, in its own
    // highest lane.
    const __m128i reversal = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i abcd = _mm_shuffle_epi32(load(state), _MM_SHUFFLE(0, 1, 2, 3));
    __m128i e = _mm_insert_epi32(__m128i{}, static_cast<int>(state[4]), 3);

    for (; !blocks.empty(); blocks = blocks.subspan(64)) {
        const __m128i abcd_before = abcd;
        const __m128i e_before = e;

        __m128i w[4];  // The last sixteen words of the schedule, the earliest in the highest lane.
        __m128i abcd_of_last_group = abcd;
#pragma GCC unroll 20
        for (unsigned i = 0; i < 20; ++i) {
            __m128i& words = w[i % 4];
            if (i < 4) {
                words = _mm_shuffle_epi8(load(&blocks[16 * i]), reversal);
            } else {
                words = _mm_sha1msg1_epu32(words, w[(i - 3) % 4]) ^ w[(i - 2) % 4];
                words = _mm_sha1msg2_epu32(words, w[(i - 1) % 4]);
            }
            // The e of these rounds is the a of four rounds back, turned by 30.
            const __m128i input =
                i == 0 ? _mm_add_epi32(e, words) : _mm_sha1nexte_epu32(abcd_of_last_group, words);
            abcd_of_last_group = abcd;
            abcd = four_rounds(abcd, input, i / 5);
        }

        e = _mm_sha1nexte_epu32(abcd_of_last_group, e_before);
        abcd = _mm_add_epi32(abcd, abcd_before);
    }

    _mm_storeu_si128(reinterpret_cast<__m128i*>(state),
                     _mm_shuffle_epi32(abcd, _MM_SHUFFLE(0, 1, 2, 3)));
    state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

}  // namespace vexlo::sha1

#endif
