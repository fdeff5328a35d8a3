/*
 * Encrypts and decrypts 16-byte blocks with the AES-NI instructions. Independent blocks and
 * counter blocks go through the rounds eight at a time and what is left over singly, while chained
 * blocks have to go one after another. The key schedules are only read; the caller's counter or
 * chain is written back at the end, so that the next call can carry on from it.
 */
#if defined(__x86_64__)

#include "crypto/aes/kernels/aes_x86.h"

#include "crypto/aes/kernels/x86.h"
#include "crypto/cipher/bytes.h"

namespace vexlo::aes {
namespace {

using x86::load;
using x86::store;

/// A round takes several cycles, but another can start in each: eight blocks keep the unit busy.
template <bool Forward, std::size_t Lanes = 8>
[[gnu::target("aes")]] void run(const Schedule& keys, ByteSpan blocks) {
    while (blocks.size() >= Lanes * aes_block_size) {
        const ByteSpan group = take(blocks, Lanes * aes_block_size);
        __m128i states[Lanes];
        for (std::size_t i = 0; i < Lanes; ++i)
            states[i] = load(&group[i * aes_block_size]) ^ load(keys.Key(0));
        for (std::size_t round = 1; round < keys.rounds; ++round) {
            const __m128i key = load(keys.Key(round));
            for (__m128i& state : states)
                state = Forward ? _mm_aesenc_si128(state, key) : _mm_aesdec_si128(state, key);
        }
        const __m128i key = load(keys.Key(keys.rounds));
        for (std::size_t i = 0; i < Lanes; ++i) {
            store(Forward ? _mm_aesenclast_si128(states[i], key)
                          : _mm_aesdeclast_si128(states[i], key),
                  &group[i * aes_block_size]);
        }
    }
    // With 11 blocks the loop above takes eight and this call the other three. The condition is
    // settled at compile time, which ends the recursion at one lane.
    if constexpr (Lanes > 1) run<Forward, 1>(keys, blocks);
}

}  // namespace

void X86::AddCounterKeystream(std::uint8_t* counter, ByteSpan data) const {
    constexpr std::size_t lanes = 8;
    const __m128i last_key = load(forward_.Key(forward_.rounds));
    __m128i count = _mm_shuffle_epi8(load(counter), x86::byte_reversal());
    while (data.size() >= lanes * aes_block_size) {
        std::uint8_t* group = take(data, lanes * aes_block_size).data();
        __m128i states[lanes];
        encrypt_counts(forward_, count, states);
        add_last_round(states, last_key, group);
        // The addition stays within the lowest 32-bit lane: a count of FFFFFFFE goes on to
        // 00000006, and the other 12 bytes of the counter block never see a carry.
        count = _mm_add_epi32(count, _mm_set_epi32(0, 0, 0, lanes));
    }
    // The last piece may be shorter than a block, so the keystream goes through a buffer of its
    // own instead of a 16-byte load and store on `data`. A short piece still uses up a whole
    // count, and the rest of its keystream is dropped.
    while (!data.empty()) {
        __m128i state[1];
        encrypt_counts(forward_, count, state);
        Wiped<std::array<std::uint8_t, aes_block_size>> keystream;
        store(_mm_aesenclast_si128(state[0], last_key), keystream.data());
        xor_into(take(data, aes_block_size), keystream.data());
        count = _mm_add_epi32(count, _mm_set_epi32(0, 0, 0, 1));
    }
    store(_mm_shuffle_epi8(count, x86::byte_reversal()), counter);
}

void X86::Encrypt(ByteSpan blocks) const {
    run<true>(forward_, blocks);
}

void X86::Decrypt(ByteSpan blocks) const {
    // `_mm_aesdec_si128` needs the round keys in reverse order, the middle ones put through
    // InvMixColumns, so `forward_` cannot serve here.
    run<false>(backward_, blocks);
}

void X86::EncryptChained(std::uint8_t* chain, ByteSpan blocks) const {
    if (blocks.empty()) return;
    const std::size_t rounds = forward_.rounds;
    const __m128i first_key = load(forward_.Key(0));
    const __m128i last_key = load(forward_.Key(rounds));

    // Each block waits for the one before, so only the length of that path counts. The last round
    // ends by adding its key: it can add the next block and the first key at no further cost.
    __m128i state = load(chain) ^ load(blocks.data()) ^ first_key;
    for (std::size_t at = 0;; at += aes_block_size) {
        for (std::size_t round = 1; round < rounds; ++round)
            state = _mm_aesenc_si128(state, load(forward_.Key(round)));
        store(_mm_aesenclast_si128(state, last_key), &blocks[at]);
        // The end is met only by equality, so `blocks` must hold whole blocks.
        if (at + aes_block_size == blocks.size()) break;
        // This yields the ciphertext plus the first key plus the next plaintext, which is the next
        // block's state after its first key addition. The store above has not touched that
        // plaintext yet, even though the work is done in place.
        state =
            _mm_aesenclast_si128(state, last_key ^ first_key ^ load(&blocks[at + aes_block_size]));
    }
    store(load(blocks.last(aes_block_size).data()), chain);
}

std::unique_ptr<BlockCipher> make_x86(const Schedule& schedule) {
    return std::make_unique<X86>(schedule);
}

}  // namespace vexlo::aes

#endif
