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

[[gnu::target("avx2")]] Pairs small_sigma0(Pairs x) {
    // A rotation by a whole byte is one shuffle in place of three instructions.
    const Pairs by_a_byte = _mm256_broadcastsi128_si256(
        _mm_set_epi8(8, 15, 14, 13, 12, 11, 10, 9, 0, 7, 6, 5, 4, 3, 2, 1));
    return rotate(x, 1) ^ _mm256_shuffle_epi8(x, by_a_byte) ^ _mm256_srli_epi64(x, 7);
}

[[gnu::target("avx2")]] Pairs small_sigma1(Pairs x) {
    return rotate(x, 19) ^ rotate(x, 61) ^ _mm256_srli_epi64(x, 6);
}

/// Leaves K + W for rounds `t` and `t` + 1 of both blocks.
[[gnu::target("avx2")]] void hand_over(Inputs& inputs, unsigned t, Pairs words,
                                       const std::uint64_t* k) {
    const Pairs constants =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(k + t)));
    _mm256_storeu_si256(reinterpret_cast<Pairs*>(&inputs[2 * t]),
                        _mm256_add_epi64(words, constants));
}

/// Works out words `ahead` + 2i and the next of each block into `w[i]`, where `ahead` is a
/// multiple of sixteen, from the sixteen before them in `w`.
[[gnu::target("avx2"), gnu::always_inline]] inline void schedule(Pairs* w, unsigned i,
                                                                 Inputs& inputs, unsigned ahead,
                                                                 const std::uint64_t* k) {
    const Pairs fifteen_back = _mm256_alignr_epi8(w[(i - 7) % 8], w[i], 8);
    const Pairs seven_back = _mm256_alignr_epi8(w[(i - 3) % 8], w[(i - 4) % 8], 8);
    w[i] = _mm256_add_epi64(w[i], small_sigma0(fifteen_back));
    w[i] = _mm256_add_epi64(w[i], seven_back);
    w[i] = _mm256_add_epi64(w[i], small_sigma1(w[(i - 1) % 8]));
    hand_over(inputs, ahead + 2 * i, w[i], k);
}

/// K + W for round `done` + `t` of `block`, where `done` is a multiple of two.
[[gnu::always_inline]] inline const std::uint64_t& input(const Inputs& inputs, unsigned done,
                                                         unsigned t, unsigned block) {
    const std::uint64_t* from_done = &inputs[2 * done];
    return from_done[2 * (t - t % 2) + 2 * block + t % 2];
}

/// A round, as `sha2::round` has it, in the fewest instructions: RORX, ANDN and Ch as the sum of
/// its two halves leave two registers to copy. As the compiler writes it, the round takes a
/// quarter more, and the processor cannot issue them fast enough. `b_xor_c` comes from the round
/// before, where it was a ^ b.
[[gnu::always_inline]] inline void round(std::uint64_t a, std::uint64_t b, std::uint64_t& d,
                                         std::uint64_t e, std::uint64_t f, std::uint64_t g,
                                         std::uint64_t& h, std::uint64_t& b_xor_c,
                                         const std::uint64_t& input) {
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

/// The working variables of a block, each a variable of its own, and so in a register of its own:
/// in an array that the rounds index, the compiler keeps them in memory, and stores and loads some
/// of them in every round.
struct Variables {
    std::uint64_t a, b, c, d, e, f, g, h;
    std::uint64_t b_xor_c;  // For Maj.

    explicit Variables(const std::uint64_t* state)
        : a(state[0]),
          b(state[1]),
          c(state[2]),
          d(state[3]),
          e(state[4]),
          f(state[5]),
          g(state[6]),
          h(state[7]),
          b_xor_c(b ^ c) {}

    void add_to(std::uint64_t* state) const {
        const std::uint64_t words[8] = {a, b, c, d, e, f, g, h};
        for (unsigned i = 0; i < 8; ++i) state[i] += words[i];
    }
};

/// Rounds `done` to `done` + 7 of `block`, after which the variables have their names again.
/// With `w`, each two of them are followed by a step of the schedule, from `w[first]` on.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline void eight_rounds(
    Variables& v, Inputs& inputs, unsigned done, unsigned block, Pairs* w = nullptr,
    unsigned first = 0, unsigned ahead = 0, const std::uint64_t* k = nullptr) {
    auto& [a, b, c, d, e, f, g, h, b_xor_c] = v;
    const auto at = [&](unsigned t) -> const std::uint64_t& {
        return input(inputs, done, t, block);
    };
    round(a, b, d, e, f, g, h, b_xor_c, at(0));
    round(h, a, c, d, e, f, g, b_xor_c, at(1));
    if (w) schedule(w, first, inputs, ahead, k);
    round(g, h, b, c, d, e, f, b_xor_c, at(2));
    round(f, g, a, b, c, d, e, b_xor_c, at(3));
    if (w) schedule(w, first + 1, inputs, ahead, k);
    round(e, f, h, a, b, c, d, b_xor_c, at(4));
    round(d, e, g, h, a, b, c, b_xor_c, at(5));
    if (w) schedule(w, first + 2, inputs, ahead, k);
    round(c, d, f, g, h, a, b, b_xor_c, at(6));
    round(b, c, e, f, g, h, a, b_xor_c, at(7));
    if (w) schedule(w, first + 3, inputs, ahead, k);
}

/// Folds `blocks`, one or two of them. A lone block leaves half of the vector work unused.
[[gnu::target("avx2,bmi,bmi2")]] void compress_pair(std::uint64_t* state, ByteView blocks,
                                                    const std::uint64_t* k) {
    const Pairs big_endian = _mm256_broadcastsi128_si256(
        _mm_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7));
    const std::uint8_t* second = &blocks[blocks.size() - block_size];

    Variables variables(state);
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
        eight_rounds(variables, inputs, ahead - 16, 0, w, 0, ahead, k);
        eight_rounds(variables, inputs, ahead - 8, 0, w, 4, ahead, k);
    }
    eight_rounds(variables, inputs, rounds - 16, 0);
    eight_rounds(variables, inputs, rounds - 8, 0);
    variables.add_to(state);
    if (blocks.size() == block_size) return;

    // The second block's rounds find all of their inputs ready.
    variables = Variables(state);
#pragma GCC unroll 1
    for (unsigned done = 0; done < rounds; done += 16) {
        eight_rounds(variables, inputs, done, 1);
        eight_rounds(variables, inputs, done + 8, 1);
    }
    variables.add_to(state);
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
