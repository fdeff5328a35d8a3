#if defined(__x86_64__)

#include "crypto/aes/kernels/ghash_x86.h"

#include "crypto/cipher/bytes.h"

namespace vexlo::ghash {

[[gnu::target("pclmul,sse4.1")]] void update_x86(const Powers& powers, Element& sum,
                                                 ByteView blocks) {
    __m128i carried = x86::load(&sum);
    while (!blocks.empty()) {
        const ByteView group = take(blocks, powers.size() * block_size);
        const Element* power = powers.data() + powers.size() - group.size() / block_size;
        __m128i low{}, middle{}, high{};
        for (std::size_t at = 0; at < group.size(); at += block_size) {
            const __m128i a = _mm_shuffle_epi8(x86::load(&group[at]), byte_reversal()) ^ carried;
            const __m128i b = x86::load(power++);
            low ^= _mm_clmulepi64_si128(a, b, 0x00);
            middle ^= _mm_clmulepi64_si128(a, b, 0x01) ^ _mm_clmulepi64_si128(a, b, 0x10);
            high ^= _mm_clmulepi64_si128(a, b, 0x11);
            carried = __m128i{};
        }
        carried = reduce(low, middle, high);
    }
    x86::store(carried, &sum);
}

}  // namespace vexlo::ghash

#endif
