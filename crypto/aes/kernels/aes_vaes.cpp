/*
 * Runs AES on 256-bit vectors, sixteen blocks to a group. What does not fill a group is handed to
 * the X86 base class, which shares the key schedules and, for the keystream, continues from the
 * counter stored here.
 */
#if defined(__x86_64__)

#include "crypto/aes/kernels/aes_x86.h"
#include "crypto/aes/kernels/x86.h"
#include "crypto/cipher/bytes.h"

namespace vexlo::aes {
namespace {

// The wide AES instructions treat their two 128-bit halves separately, so both halves need the
// same round key.
[[gnu::target("avx2")]] __m256i key_twice(const Schedule& keys, std::size_t round) {
    return _mm256_broadcastsi128_si256(x86::load(keys.Key(round)));
}

/// Works through groups of eight vectors of two blocks, and gives the blocks that are left.
template <bool Forward>
[[gnu::target("avx2,aes,vaes")]] ByteSpan run(const Schedule& keys, ByteSpan blocks) {
    __m256i pairs[8];
    // A group is 8 * 32 = 256 bytes: of 20 blocks, 16 are done here and 64 bytes are returned.
    while (blocks.size() >= sizeof pairs) {
        std::uint8_t* group = take(blocks, sizeof pairs).data();
        for (std::size_t i = 0; i < 8; ++i)
            pairs[i] = x86::load_wide(group + i * sizeof(__m256i)) ^ key_twice(keys, 0);
        for (std::size_t round = 1; round < keys.rounds; ++round) {
            const __m256i key = key_twice(keys, round);
            for (__m256i& pair : pairs)
                pair = Forward ? _mm256_aesenc_epi128(pair, key) : _mm256_aesdec_epi128(pair, key);
        }
        const __m256i key = key_twice(keys, keys.rounds);
        for (std::size_t i = 0; i < 8; ++i) {
            x86::store_wide(Forward ? _mm256_aesenclast_epi128(pairs[i], key)
                                    : _mm256_aesdeclast_epi128(pairs[i], key),
                            group + i * sizeof(__m256i));
        }
    }
    return blocks;
}

/// The counter blocks of CTR in groups of eight vectors, and gives the bytes that are left. The
/// count is byte-reversed, as are the blocks.
[[gnu::target("avx2,aes,vaes")]] ByteSpan add_keystream(const Schedule& keys, __m128i& count,
                                                        ByteSpan data) {
    __m256i pairs[8];
    // The lower half holds the current count n and the upper half n + 1. Byte reversal puts the
    // 32-bit count into the lowest element, where this addition wraps without carrying into the
    // fixed bytes.
    __m256i counts = _mm256_add_epi32(_mm256_broadcastsi128_si256(count),
                                      _mm256_set_epi32(0, 0, 0, 1, 0, 0, 0, 0));
    const __m256i reversal = _mm256_broadcastsi128_si256(x86::byte_reversal());
    while (data.size() >= sizeof pairs) {
        std::uint8_t* group = take(data, sizeof pairs).data();
        for (std::size_t i = 0; i < 8; ++i) {
            const int step = static_cast<int>(2 * i);
            // Both halves move by the same step: for i = 3 they become n + 6 and n + 7, and for i
            // = 7 n + 14 and n + 15.
            const __m256i blocks =
                _mm256_add_epi32(counts, _mm256_set_epi32(0, 0, 0, step, 0, 0, 0, step));
            pairs[i] = _mm256_shuffle_epi8(blocks, reversal) ^ key_twice(keys, 0);
        }
        for (std::size_t round = 1; round < keys.rounds; ++round) {
            const __m256i key = key_twice(keys, round);
            for (__m256i& pair : pairs) pair = _mm256_aesenc_epi128(pair, key);
        }
        const __m256i key = key_twice(keys, keys.rounds);
        for (std::size_t i = 0; i < 8; ++i) {
            std::uint8_t* blocks = group + i * sizeof(__m256i);
            // The last instruction ends by XORing its key, so a key already XORed with the data
            // yields the finished output and saves a separate step.
            x86::store_wide(_mm256_aesenclast_epi128(pairs[i], key ^ x86::load_wide(blocks)),
                            blocks);
        }
        counts = _mm256_add_epi32(counts, _mm256_set_epi32(0, 0, 0, 16, 0, 0, 0, 16));
    }
    // The lower half is the next unused count, also when the data was too short for a group and
    // the loop did not run.
    count = _mm256_castsi256_si128(counts);
    return data;
}

class Vaes final : public X86 {
public:
    using X86::X86;

    void Encrypt(ByteSpan blocks) const override { X86::Encrypt(run<true>(forward_, blocks)); }
    void Decrypt(ByteSpan blocks) const override { X86::Decrypt(run<false>(backward_, blocks)); }

    [[gnu::target("avx2,aes,vaes")]] void AddCounterKeystream(std::uint8_t* counter,
                                                              ByteSpan data) const override {
        __m128i count = _mm_shuffle_epi8(x86::load(counter), x86::byte_reversal());
        data = add_keystream(forward_, count, data);
        // Must be stored before the base class is called, since that reads the counter from
        // memory. Otherwise the rest of the data would reuse keystream from the groups above.
        x86::store(_mm_shuffle_epi8(count, x86::byte_reversal()), counter);
        X86::AddCounterKeystream(counter, data);
    }
};

}  // namespace

std::unique_ptr<BlockCipher> make_vaes(const Schedule& schedule) {
    return std::make_unique<Vaes>(schedule);
}

}  // namespace vexlo::aes

#endif
