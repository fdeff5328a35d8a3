#if defined(__x86_64__)

#include "crypto/aes/kernels/ghash_x86.h"
#include "crypto/cipher/bytes.h"

namespace vexlo::ghash {
namespace {

[[gnu::target("avx2")]] __m128i add_halves(__m256i pair) {
    return _mm256_castsi256_si128(pair) ^ _mm256_extracti128_si256(pair, 1);
}

}  // namespace

// Two blocks in each vector. The narrower kernel takes what does not fill a group.
[[gnu::target("avx2,pclmul,vpclmulqdq")]] void update_vaes(const Powers& powers, Element& sum,
                                                           ByteView blocks) {
    const __m256i reversal = _mm256_broadcastsi128_si256(byte_reversal());
    __m256i carried = _mm256_zextsi128_si256(x86::load(&sum));
    while (blocks.size() >= powers.size() * block_size) {
        const ByteView group = take(blocks, powers.size() * block_size);
        // Loaded afresh for each group: kept across groups, the powers would be spilled to the
        // stack, where nothing wipes them.
        const Element* group_powers = powers.data();
        asm("" : "+r"(group_powers));
        __m256i low{}, middle{}, high{};
        // Backwards, so that the previous group's reduction is needed last.
        for (std::size_t i = powers.size(); i > 0;) {
            i -= 2;
            __m256i a = _mm256_shuffle_epi8(x86::load_wide(&group[i * block_size]), reversal);
            if (i == 0) a ^= carried;
            const __m256i b = x86::load_wide(&group_powers[i]);
            low ^= _mm256_clmulepi64_epi128(a, b, 0x00);
            middle ^= _mm256_clmulepi64_epi128(a, b, 0x01) ^ _mm256_clmulepi64_epi128(a, b, 0x10);
            high ^= _mm256_clmulepi64_epi128(a, b, 0x11);
        }
        carried =
            _mm256_zextsi128_si256(reduce(add_halves(low), add_halves(middle), add_halves(high)));
    }
    x86::store(_mm256_castsi256_si128(carried), &sum);
    update_x86(powers, sum, blocks);
}

}  // namespace vexlo::ghash

#endif
