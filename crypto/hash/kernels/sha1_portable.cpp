/*
 * Folds 64-byte blocks into the five state words with plain integer arithmetic. The schedule is
 * worked out in step with the rounds, so sixteen words of it are enough.
 */
#include "crypto/base/endian.h"
#include "crypto/hash/kernels/sha1_kernels.h"
#include "crypto/hash/sha1.h"

namespace vexlo::sha1 {

// FIPS 180-4, 6.1.3.
void compress_portable(std::uint32_t* state, ByteView blocks) {
    for (; !blocks.empty(); blocks = blocks.subspan(Sha1::block_size)) {
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        std::uint32_t w[16];  // The last sixteen words of the schedule.
#pragma GCC unroll 80
        for (unsigned t = 0; t < sha1_rounds; ++t) {
            std::uint32_t& word = w[t % 16];
            if (t < 16) {
                word = load_be<std::uint32_t>(&blocks[4 * t]);
            } else {
                // `word` still holds the word of sixteen rounds back. At t = 16 the slots read are
                // 13, 8, 2 and 0, and slot 0 is then overwritten.
                word = sha1_rotl(w[(t - 3) % 16] ^ w[(t - 8) % 16] ^ w[(t - 14) % 16] ^ word, 1);
            }
            const std::uint32_t next =
                sha1_rotl(a, 5) + sha1_f(b, c, d, t) + e + sha1_constant(t) + word;
            e = d;
            d = c;
            c = sha1_rotl(b, 30);
            b = a;
            a = next;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

}  // namespace vexlo::sha1
