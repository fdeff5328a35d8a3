/*
 * Encrypts or decrypts whole groups of eight blocks in counter mode and hashes their ciphertext in
 * the same pass. One template serves both directions: decryption hashes the group it is working
 * on, encryption the group before it, whose ciphertext is already there. The sum and the counter
 * are loaded once, kept in registers' form across the groups and stored at the end, and the bytes
 * short of a group go back to the caller.
 */
#if defined(__x86_64__)

#include "crypto/aes/kernels/aes_x86.h"
#include "crypto/aes/kernels/gcm_kernels.h"
#include "crypto/aes/kernels/ghash_x86.h"
#include "crypto/base/wipe.h"
#include "crypto/cipher/bytes.h"

namespace vexlo::gcm {
namespace {

constexpr std::size_t lanes = 8;
constexpr std::size_t group_size = lanes * aes_block_size;

/// The hash of a group's ciphertext goes between the rounds of the next group's counters, where
/// decryption has it at once. The rounds are unrolled, so that the two kinds of instructions can
/// be interleaved.
template <bool Encrypting, std::size_t Rounds>
[[gnu::target("aes,pclmul,sse4.1")]] ByteSpan crypt(const aes::Schedule& keys,
                                                    const ghash::Powers& powers,
                                                    ghash::Element& sum, std::uint8_t* counter,
                                                    ByteSpan data) {
    static_assert(Rounds > lanes, "A block of a group is hashed after each round but the last");
    // The powers run downwards to the key itself, so the last eight are the key to the powers 8 to
    // 1, one for each block of a group.
    const ghash::Element* group_powers = &powers[powers.size() - lanes];
    __m128i power_halves[lanes];
    for (std::size_t i = 0; i < lanes; ++i)
        power_halves[i] = ghash::halves_added(x86::load(&group_powers[i]));
    const __m128i last_key = x86::load(keys.Key(Rounds));
    const __m128i step = _mm_set_epi32(0, 0, 0, lanes);
    __m128i count = _mm_shuffle_epi8(x86::load(counter), x86::byte_reversal());
    __m128i carried = x86::load(&sum);

    const std::uint8_t* unhashed = nullptr;  // A group of ciphertext.
    // Encryption has no ciphertext to hash at first, so this group is encrypted alone and the hash
    // stays one group behind from here on.
    if (Encrypting && data.size() >= group_size) {
        const ByteSpan group = take(data, group_size);
        __m128i states[lanes];
        aes::encrypt_counts(keys, count, states);
        aes::add_last_round(states, last_key, group.data());
        unhashed = group.data();
        count = _mm_add_epi32(count, step);
    }
    while (data.size() >= group_size) {
        const ByteSpan group = take(data, group_size);
        if (!Encrypting) unhashed = group.data();
        __m128i states[lanes];
        aes::start_counts(keys, count, states);
        ghash::Products products;
#pragma GCC unroll 14
        for (std::size_t round = 1; round < Rounds; ++round) {
            aes::encrypt_round(keys, round, states);
            // The first block waits for the last group's reduction, so it comes last.
            const std::size_t i = round % lanes;
            if (round > lanes) continue;
            __m128i block =
                _mm_shuffle_epi8(x86::load(unhashed + i * aes_block_size), x86::byte_reversal());
            if (i == 0) block ^= carried;
            products.Add(block, x86::load(&group_powers[i]), power_halves[i]);
        }
        carried = products.Reduce();
        // In decryption this overwrites the ciphertext that `unhashed` points to, so it must
        // follow the loads in the rounds above.
        aes::add_last_round(states, last_key, group.data());
        if (Encrypting) unhashed = group.data();
        count = _mm_add_epi32(count, step);
    }
    // The last group encrypted is still unhashed. With 400 bytes, one group is encrypted ahead,
    // two go through the loop, the third is hashed here, and 16 bytes are returned. Without a
    // whole group the pointer is null, and the sum and counter are stored back unchanged.
    if (Encrypting && unhashed) {
        carried = ghash::hash_group(group_powers, power_halves, carried, {unhashed, group_size});
    }
    x86::store(carried, &sum);
    x86::store(_mm_shuffle_epi8(count, x86::byte_reversal()), counter);
    // These values derive from the hash key and would otherwise stay on the stack.
    wipe(power_halves, sizeof power_halves);
    return data;
}

template <bool Encrypting>
ByteSpan crypt(const aes::Schedule& keys, const ghash::Powers& powers, ghash::Element& sum,
               std::uint8_t* counter, ByteSpan data) {
    // The round count becomes a template argument so that the loop over the rounds can be
    // unrolled.
    switch (keys.rounds) {
        case 10: return crypt<Encrypting, 10>(keys, powers, sum, counter, data);
        case 12: return crypt<Encrypting, 12>(keys, powers, sum, counter, data);
        default: return crypt<Encrypting, 14>(keys, powers, sum, counter, data);
    }
}

}  // namespace

ByteSpan encrypt_x86(const aes::Schedule& keys, const ghash::Powers& powers, ghash::Element& sum,
                     std::uint8_t* counter, ByteSpan data) {
    return crypt<true>(keys, powers, sum, counter, data);
}

ByteSpan decrypt_x86(const aes::Schedule& keys, const ghash::Powers& powers, ghash::Element& sum,
                     std::uint8_t* counter, ByteSpan data) {
    return crypt<false>(keys, powers, sum, counter, data);
}

}  // namespace vexlo::gcm

#endif
