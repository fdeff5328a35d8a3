/*
 * Hashes whole blocks into a GHASH sum with PCLMULQDQ, one reduction for up to 32 blocks.
 */
#if defined(__x86_64__)

#include "crypto/aes/kernels/ghash_x86.h"

#include "crypto/base/wipe.h"
#include "crypto/cipher/bytes.h"

namespace vexlo::ghash {

[[gnu::target("pclmul,sse4.1")]] void update_x86(const Powers& powers, Element& sum,
                                                 ByteView blocks) {
    __m128i halves[std::tuple_size_v<Powers>];
    for (std::size_t i = 0; i < powers.size(); ++i) halves[i] = halves_added(x86::load(&powers[i]));
    __m128i carried = x86::load(&sum);
    while (!blocks.empty()) {
        const ByteView group = take(blocks, powers.size() * block_size);
        // A group of 5 starts at index 27, the key to the fifth, so that its last block meets the
        // key itself.
        const std::size_t first = powers.size() - group.size() / block_size;
        carried = hash_group(&powers[first], &halves[first], carried, group);
    }
    x86::store(carried, &sum);
    wipe(halves, sizeof halves);
}

}  // namespace vexlo::ghash

#endif
