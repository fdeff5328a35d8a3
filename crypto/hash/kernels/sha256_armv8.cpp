/*
 * Folds 64-byte blocks into the SHA-256 state with the Armv8 SHA-2 instructions, four rounds to
 * each of sixteen steps. The state stays in two vectors from the first block to the last and goes
 * back to memory once, at the end.
 */
#include "crypto/hash/kernels/sha2_kernels.h"

#if defined(VEXLO_SHA256_ARMV8)

#include <arm_neon.h>

namespace vexlo::sha2 {

#if !defined(__ARM_FEATURE_SHA2)
[[gnu::target("+crypto")]]
#endif
void compress_armv8(std::uint32_t* state, ByteView blocks, const std::uint32_t* k) {
    uint32x4_t abcd = vld1q_u32(state);
    uint32x4_t efgh = vld1q_u32(state + 4);

    for (; !blocks.empty(); blocks = blocks.subspan(64)) {
        const uint32x4_t abcd_before = abcd;
        const uint32x4_t efgh_before = efgh;

        uint32x4_t w[4];  // The last sixteen words of the schedule.
#pragma GCC unroll 16
        for (unsigned i = 0; i < 16; ++i) {
            uint32x4_t& words = w[i % 4];
            if (i < 4) {
                words = vreinterpretq_u32_u8(vrev32q_u8(vld1q_u8(&blocks[16 * i])));
            } else {
                // At i = 4, `words` turns from words 0 to 3 into 16 to 19, by way of words 4 to
                // 15.
                words = vsha256su0q_u32(words, w[(i - 3) % 4]);
                words = vsha256su1q_u32(words, w[(i - 2) % 4], w[(i - 1) % 4]);
            }
            // Four rounds; each instruction gives one half of their result.
            const uint32x4_t input = vaddq_u32(words, vld1q_u32(k + 4 * i));
            // The second instruction still needs the old `abcd`, so the new one waits in
            // `next_abcd`.
            const uint32x4_t next_abcd = vsha256hq_u32(abcd, efgh, input);
            efgh = vsha256h2q_u32(efgh, abcd, input);
            abcd = next_abcd;
        }

        abcd = vaddq_u32(abcd, abcd_before);
        efgh = vaddq_u32(efgh, efgh_before);
    }

    vst1q_u32(state, abcd);
    vst1q_u32(state + 4, efgh);
}

}  // namespace vexlo::sha2

#endif
