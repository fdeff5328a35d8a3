#pragma once

#include "crypto/aes/kernels/aes_kernels.h"
#include "crypto/aes/kernels/x86.h"
#include "crypto/base/wipe.h"

namespace vexlo::aes {

/// The AES-NI kernel. The wider one builds on it.
class X86 : public Kernel {
public:
    explicit X86(const Schedule& schedule) : forward_(schedule), backward_(inverse(schedule)) {}

    void Encrypt(ByteSpan blocks) const override;
    void Decrypt(ByteSpan blocks) const override;
    [[gnu::target("aes")]] void EncryptChained(std::uint8_t* chain, ByteSpan blocks) const final;
    [[gnu::target("aes,ssse3")]] void AddCounterKeystream(std::uint8_t* counter,
                                                          ByteSpan data) const override;

    /// The keys of encryption.
    [[nodiscard]] const Schedule& Forward() const { return forward_; }

protected:
    Wiped<Schedule> forward_;
    Wiped<Schedule> backward_;
};

/// The counter blocks from `count` on, which is byte-reversed, with the first key added.
template <std::size_t Lanes>
[[gnu::always_inline, gnu::target("ssse3")]] inline void start_counts(const Schedule& keys,
                                                                      __m128i count,
                                                                      __m128i (&states)[Lanes]) {
    const __m128i first_key = x86::load(keys.Key(0));
    // Each block is reversed by itself, with no shortcut where the last byte does not overflow in
    // the group: GCM's count is hashed under its key from an IV of other than 12 bytes, and when
    // that shortcut is taken would tell bits of the hash key.
    for (std::size_t i = 0; i < Lanes; ++i) {
        const __m128i block = _mm_add_epi32(count, _mm_set_epi32(0, 0, 0, static_cast<int>(i)));
        states[i] = _mm_shuffle_epi8(block, x86::byte_reversal()) ^ first_key;
    }
}

/// Round `round` of encryption, not the last, on each of `states`.
template <std::size_t Lanes>
[[gnu::always_inline, gnu::target("aes")]] inline void encrypt_round(const Schedule& keys,
                                                                     std::size_t round,
                                                                     __m128i (&states)[Lanes]) {
    const __m128i key = x86::load(keys.Key(round));
    for (__m128i& state : states) state = _mm_aesenc_si128(state, key);
}

/// All but the last round of the counter blocks from `count` on.
template <std::size_t Lanes>
[[gnu::always_inline, gnu::target("aes,ssse3")]] inline void encrypt_counts(
    const Schedule& keys, __m128i count, __m128i (&states)[Lanes]) {
    start_counts(keys, count, states);
    for (std::size_t round = 1; round < keys.rounds; ++round) encrypt_round(keys, round, states);
}

/// The last round of `states`, which adds its key and, at no cost, the blocks at `data`, where it
/// leaves them.
template <std::size_t Lanes>
[[gnu::always_inline, gnu::target("aes")]] inline void add_last_round(
    const __m128i (&states)[Lanes], __m128i last_key, std::uint8_t* data) {
    for (std::size_t i = 0; i < Lanes; ++i) {
        std::uint8_t* block = data + i * aes_block_size;
        x86::store(_mm_aesenclast_si128(states[i], last_key ^ x86::load(block)), block);
    }
}

}  // namespace vexlo::aes
