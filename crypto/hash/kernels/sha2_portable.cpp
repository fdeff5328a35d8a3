/*
 * One template serves both word sizes: 64 rounds on 32-bit words and 80 on 64-bit ones. The first
 * sixteen rounds load the message, and each later pass of sixteen renews the schedule in place.
 */
#include <algorithm>

#include "crypto/base/endian.h"
#include "crypto/hash/kernels/sha2_kernels.h"
#include "crypto/hash/kernels/sha2_round.h"

namespace vexlo::sha2 {
namespace {

template <unsigned Rounds, class Word>
void compress(Word* state, ByteView blocks, const Word* k) {
    for (; !blocks.empty(); blocks = blocks.subspan(16 * sizeof(Word))) {
        std::array<Word, 8> variables;
        std::copy_n(state, 8, variables.begin());

        Word w[16];  // The last sixteen words of the schedule.
#pragma GCC unroll 16
        for (unsigned t = 0; t < 16; ++t) {
            w[t] = load_be<Word>(&blocks[t * sizeof(Word)]);
            // The variables are back in their places after every eight rounds, so the later passes
            // can also give `t` without `done`.
            round(variables, t, k[t] + w[t]);
        }
        for (unsigned done = 16; done < Rounds; done += 16) {
#pragma GCC unroll 16
            for (unsigned t = 0; t < 16; ++t) {
                // Before the addition `w[t]` is the word of sixteen rounds back. The unsigned
                // index wraps cleanly: at t = 0, (t - 2) % 16 is 14.
                w[t] += small_sigma1(w[(t - 2) % 16]) + w[(t - 7) % 16] +
                        small_sigma0(w[(t - 15) % 16]);
                round(variables, t, k[done + t] + w[t]);
            }
        }

        for (unsigned i = 0; i < 8; ++i) state[i] += variables[i];
    }
}

}  // namespace

void compress_portable(std::uint32_t* state, ByteView blocks, const std::uint32_t* k) {
    compress<64>(state, blocks, k);
}

void compress_portable(std::uint64_t* state, ByteView blocks, const std::uint64_t* k) {
    compress<80>(state, blocks, k);
}

}  // namespace vexlo::sha2
