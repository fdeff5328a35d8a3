/*
 * Hashes whole blocks into a GHASH sum with the polynomial multiplication of ARMv8. Up to 32
 * blocks are multiplied by their own powers of the key and added up before one reduction.
 */
#include "crypto/aes/kernels/ghash_kernels.h"

#ifdef VEXLO_ARMV8_AES_TARGET

#include <arm_neon.h>

#include "crypto/cipher/bytes.h"

namespace vexlo::ghash {
namespace {

uint64x2_t swap_words(uint64x2_t a) {
    return vextq_u64(a, a, 1);
}

VEXLO_ARMV8_AES_TARGET uint64x2_t multiply_lower(uint64x2_t a, uint64x2_t b) {
    return vreinterpretq_u64_p128(vmull_p64(vgetq_lane_u64(a, 0), vgetq_lane_u64(b, 0)));
}

VEXLO_ARMV8_AES_TARGET uint64x2_t multiply_upper(uint64x2_t a, uint64x2_t b) {
    return vreinterpretq_u64_p128(
        vmull_high_p64(vreinterpretq_p64_u64(a), vreinterpretq_p64_u64(b)));
}

/// Adds the multiple of the modulus that clears the lower word, and drops that word.
VEXLO_ARMV8_AES_TARGET uint64x2_t fold(uint64x2_t words) {
    // The modulus ends in 1, so adding its multiple by the lower word cancels that word and adds
    // it again 128 bits up. The swap puts it there, and moves the old upper word down.
    return swap_words(words) ^ multiply_lower(words, vdupq_n_u64(modulus_high));
}

}  // namespace

VEXLO_ARMV8_AES_TARGET void update_armv8(const Powers& powers, Element& sum, ByteView blocks) {
    uint64x2_t carried = {sum.low, sum.high};
    while (!blocks.empty()) {
        const ByteView group = take(blocks, powers.size() * block_size);
        // Of 40 blocks, the second group has 8 and starts at `powers[24]`, the key to the eighth.
        const Element* power = powers.data() + powers.size() - group.size() / block_size;
        uint64x2_t low{}, middle{}, high{};
        for (std::size_t at = 0; at < group.size(); at += block_size, ++power) {
            // `vrev64q_u8` reverses the bytes within each half only; swapping the halves completes
            // the reversal.
            const uint64x2_t a =
                swap_words(vreinterpretq_u64_u8(vrev64q_u8(vld1q_u8(&group[at])))) ^ carried;
            const uint64x2_t b = {power->low, power->high};
            low ^= multiply_lower(a, b);
            middle ^= multiply_lower(swap_words(a), b) ^ multiply_upper(swap_words(a), b);
            high ^= multiply_upper(a, b);
            // The previous sum belongs to the first block alone.
            carried = uint64x2_t{};
        }
        carried = fold(fold(low) ^ middle) ^ high;
    }
    sum = {carried[0], carried[1]};
}

}  // namespace vexlo::ghash

#endif
