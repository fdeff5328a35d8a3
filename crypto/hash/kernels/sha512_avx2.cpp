#include "crypto/hash/kernels/sha2_kernels.h"

#if defined(__x86_64__)

#include <algorithm>

#include <immintrin.h>

namespace vexlo::sha2 {
namespace {

constexpr std::size_t block_size = 128;
constexpr unsigned rounds = 80;

/// Two words of the schedule of each of two blocks: the first block's in the lower half, the
/// earlier word of each in the lower lane.
using Pairs = __m256i;
/// K + W for each pair of rounds: the first block's two, then the second's.
using Inputs = std::array<std::uint64_t, 2 * rounds>;

[[gnu::target("avx2")]] Pairs load_pairs(const std::uint8_t* first, const std::uint8_t* second) {
    const auto lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    const auto upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lower), upper, 1);
}

[[gnu::target("avx2")]] Pairs rotate(Pairs x, int count) {
    return _mm256_srli_epi64(x, count) | _mm256_slli_epi64(x, 64 - count);
}

[[gnu::target("avx2")]] Pairs small_sigmas(Pairs x, int first, int second, int shift) {
    return rotate(x, first) ^ rotate(x, second) ^ _mm256_srli_epi64(x, shift);
}

/// Leaves K + W for rounds `t` and `t` + 1 of both blocks.
[[gnu::target("avx2")]] void hand_over(Inputs& inputs, unsigned t, Pairs words,
                                       const std::uint64_t* k) {
    const Pairs constants =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k + t)));
    _mm256_storeu_si256(reinterpret_cast<Pairs*>(&inputs[2 * t]),
                        _mm256_add_epi64(words, constants));
}

/// K + W for round `done` + `t` of `block`, where `done` is a multiple of two.
[[gnu::always_inline]] inline const std::uint64_t& input(const Inputs& inputs, unsigned done,
                                                         unsigned t, unsigned block) {
    const std::uint64_t* from_done = &inputs[2 * done];
    return from_done[2 * (t - t % 2) + 2 * block + t % 2];
}

using Variables = std::array<std::uint64_t, 8>;

/// Round `t`, as `sha2::round` has it, in the fewest instructions: RORX, ANDN and Ch as the sum
/// of its two halves leave two registers to copy. As the compiler writes it, the round takes a
/// quarter more, and the processor cannot issue them fast enough. `b_xor_c` comes from the round
/// before, where it was a ^ b.
[[gnu::always_inline]] inline void round(Variables& variables, std::uint64_t& b_xor_c, unsigned t,
                                         const std::uint64_t& input) {
    const std::uint64_t a = variables[(0 - t) % 8], b = variables[(1 - t) % 8];
    const std::uint64_t e = variables[(4 - t) % 8], f = variables[(5 - t) % 8];
    const std::uint64_t g = variables[(6 - t) % 8];
    std::uint64_t& d = variables[(3 - t) % 8];
    std::uint64_t& h = variables[(7 - t) % 8];
    std::uint64_t a_xor_b, sigma, spare;  // The first holds the halves of Ch before.
    asm("add %[input], %[h]\n\t"
        "andn %[g], %[e], %[a_xor_b]\n\t"
        "rorx $14, %[e], %[sigma]\n\t"
        "rorx $18, %[e], %[spare]\n\t"
        "add %[a_xor_b], %[h]\n\t"
        "mov %[f], %[a_xor_b]\n\t"
        "xor %[spare], %[sigma]\n\t"
        "and %[e], %[a_xor_b]\n\t"
        "rorx $41, %[e], %[spare]\n\t"
        "add %[a_xor_b], %[h]\n\t"
        "xor %[spare], %[sigma]\n\t"
        "mov %[a], %[a_xor_b]\n\t"
        "add %[sigma], %[h]\n\t"  // The T1 of FIPS 180-4.
        "xor %[b], %[a_xor_b]\n\t"
        "rorx $28, %[a], %[sigma]\n\t"
        "add %[h], %[d]\n\t"
        "rorx $34, %[a], %[spare]\n\t"
        "and %[a_xor_b], %[b_xor_c]\n\t"
        "xor %[spare], %[sigma]\n\t"
        "rorx $39, %[a], %[spare]\n\t"
        "xor %[b], %[b_xor_c]\n\t"  // Maj.
        "xor %[spare], %[sigma]\n\t"
        "add %[sigma], %[b_xor_c]\n\t"
        "add %[b_xor_c], %[h]"
        : [d] "+r"(d), [h] "+r"(h), [b_xor_c] "+r"(b_xor_c), [a_xor_b] "=&r"(a_xor_b),
          [sigma] "=&r"(sigma), [spare] "=&r"(spare)
        : [a] "r"(a), [b] "r"(b), [e] "r"(e), [f] "r"(f), [g] "r"(g), [input] "m"(input)
        : "cc");
    b_xor_c = a_xor_b;
}

/// Folds `blocks`, one or two of them. A lone block leaves half of the vector work unused.
[[gnu::target("avx2,bmi,bmi2")]] void compress_pair(std::uint64_t* state, ByteView blocks,
                                                    const std::uint64_t* k) {
    const Pairs big_endian = _mm256_broadcastsi128_si256(
        _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
    const std::uint8_t* second = &blocks[blocks.size() - block_size];

    Variables variables;
    std::copy_n(state, 8, variables.begin());
    std::uint64_t b_xor_c = variables[1] ^ variables[2];
    Pairs w[8];  // The last sixteen words of the schedule of each block.
    Inputs inputs;
#pragma GCC unroll 8
    for (unsigned i = 0; i < 8; ++i) {
        w[i] = _mm256_shuffle_epi8(load_pairs(&blocks[16 * i], second + 16 * i), big_endian);
        hand_over(inputs, 2 * i, w[i], k);
    }
    // The first block's rounds run beside the schedule, sixteen rounds behind it.
#pragma GCC unroll 1
    for (unsigned ahead = 16; ahead < rounds; ahead += 16) {
#pragma GCC unroll 8
        for (unsigned i = 0; i < 8; ++i) {
            round(variables, b_xor_c, 2 * i, input(inputs, ahead - 16, 2 * i, 0));
            round(variables, b_xor_c, 2 * i + 1, input(inputs, ahead - 16, 2 * i + 1, 0));

            const Pairs fifteen_back = _mm256_alignr_epi8(w[(i - 7) % 8], w[i], 8);
            const Pairs seven_back = _mm256_alignr_epi8(w[(i - 3) % 8], w[(i - 4) % 8], 8);
            w[i] = _mm256_add_epi64(w[i], small_sigmas(fifteen_back, 1, 8, 7));
            w[i] = _mm256_add_epi64(w[i], seven_back);
            w[i] = _mm256_add_epi64(w[i], small_sigmas(w[(i - 1) % 8], 19, 61, 6));
            hand_over(inputs, ahead + 2 * i, w[i], k);
        }
    }
#pragma GCC unroll 16
    for (unsigned t = 0; t < 16; ++t)
        round(variables, b_xor_c, t, input(inputs, rounds - 16, t, 0));
    for (unsigned i = 0; i < 8; ++i) state[i] += variables[i];
    if (blocks.size() == block_size) return;

    // The second block's rounds find all of their inputs ready.
    std::copy_n(state, 8, variables.begin());
    b_xor_c = variables[1] ^ variables[2];
#pragma GCC unroll 1
    for (unsigned done = 0; done < rounds; done += 16) {
#pragma GCC unroll 16
        for (unsigned t = 0; t < 16; ++t) round(variables, b_xor_c, t, input(inputs, done, t, 1));
    }
    for (unsigned i = 0; i < 8; ++i) state[i] += variables[i];
}

}  // namespace

// The vector unit works out the schedule of two blocks at once, while the integer unit, with RORX,
// does nothing but rounds.
void compress_avx2(std::uint64_t* state, ByteView blocks, const std::uint64_t* k) {
    while (!blocks.empty()) {
        const std::size_t count = std::min(blocks.size(), 2 * block_size);
        compress_pair(state, blocks.first(count), k);
        blocks = blocks.subspan(count);
    }
}

}  // namespace vexlo::sha2

#endif
