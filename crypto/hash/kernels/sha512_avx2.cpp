#include "crypto/hash/kernels/sha2_kernels.h"

#if defined(__x86_64__)

#include <algorithm>

#include <immintrin.h>

#include "crypto/hash/kernels/sha2_round.h"

namespace vexlo::sha2 {
namespace {

/// Two words of the schedule, the earlier in the lower lane.
using Pair = __m128i;
using Inputs = std::array<std::uint64_t, 16>;

Pair load(const void* memory) {
    return _mm_loadu_si128(static_cast<const Pair*>(memory));
}

Pair rotate(Pair x, int count) {
    return _mm_srli_epi64(x, count) | _mm_slli_epi64(x, 64 - count);
}

Pair small_sigmas(Pair x, int first, int second, int shift) {
    return rotate(x, first) ^ rotate(x, second) ^ _mm_srli_epi64(x, shift);
}

/// Leaves K + W for rounds `t` and `t` + 1.
void hand_over(Inputs& inputs, unsigned t, Pair words, const std::uint64_t* k) {
    _mm_storeu_si128(reinterpret_cast<Pair*>(&inputs[t]), _mm_add_epi64(words, load(k + t)));
    // A round adds from memory for free. The compiler would rather extract the lanes, at a cost.
    asm("" : "+m"(inputs));
}

}  // namespace

// The vector unit works out the schedule sixteen rounds ahead, while the integer unit, with RORX,
// does nothing but rounds.
[[gnu::target("avx2,bmi,bmi2")]] void compress_avx2(std::uint64_t* state, ByteView blocks,
                                                    const std::uint64_t* k) {
    const Pair big_endian = _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);

    for (; !blocks.empty(); blocks = blocks.subspan(128)) {
        std::array<std::uint64_t, 8> variables;
        std::copy_n(state, 8, variables.begin());

        Pair w[8];  // The last sixteen words of the schedule.
        Inputs inputs;
#pragma GCC unroll 8
        for (unsigned i = 0; i < 8; ++i) {
            w[i] = _mm_shuffle_epi8(load(&blocks[16 * i]), big_endian);
            hand_over(inputs, 2 * i, w[i], k);
        }
#pragma GCC unroll 1
        for (unsigned ahead = 16; ahead < 80; ahead += 16) {
#pragma GCC unroll 8
            for (unsigned i = 0; i < 8; ++i) {
                round(variables, 2 * i, inputs[2 * i]);
                round(variables, 2 * i + 1, inputs[2 * i + 1]);

                const Pair fifteen_back = _mm_alignr_epi8(w[(i - 7) % 8], w[i], 8);
                const Pair seven_back = _mm_alignr_epi8(w[(i - 3) % 8], w[(i - 4) % 8], 8);
                w[i] = _mm_add_epi64(w[i], small_sigmas(fifteen_back, 1, 8, 7));
                w[i] = _mm_add_epi64(w[i], seven_back);
                w[i] = _mm_add_epi64(w[i], small_sigmas(w[(i - 1) % 8], 19, 61, 6));
                hand_over(inputs, 2 * i, w[i], k + ahead);
            }
        }
#pragma GCC unroll 16
        for (unsigned t = 0; t < 16; ++t) round(variables, t, inputs[t]);

        for (unsigned i = 0; i < 8; ++i) state[i] += variables[i];
    }
}

}  // namespace vexlo::sha2

#endif
