/*
 * Runs AES on the ARMv8 instructions, eight blocks at a time and then singly. Encryption and
 * decryption share the same loops and differ in the instructions and in the key schedule.
 */
#include "crypto/aes/kernels/aes_kernels.h"

#ifdef VEXLO_ARMV8_AES_TARGET

#include <arm_neon.h>

#include "crypto/base/wipe.h"
#include "crypto/cipher/bytes.h"

namespace vexlo::aes {
namespace {

/// These instructions add the key before the S-box, so the last key is added by hand.
template <bool Forward, std::size_t Lanes>
VEXLO_ARMV8_AES_TARGET inline void run_rounds(const Schedule& keys, uint8x16_t (&states)[Lanes]) {
    // With 10 rounds, keys 0 to 8 are used here with the column mixing, key 9 below without it,
    // and key 10 is the final XOR.
    for (std::size_t round = 0; round + 1 < keys.rounds; ++round) {
        const uint8x16_t key = vld1q_u8(keys.Key(round));
        for (uint8x16_t& state : states) {
            state =
                Forward ? vaesmcq_u8(vaeseq_u8(state, key)) : vaesimcq_u8(vaesdq_u8(state, key));
        }
    }
    const uint8x16_t key = vld1q_u8(keys.Key(keys.rounds - 1));
    for (uint8x16_t& state : states) {
        state = (Forward ? vaeseq_u8(state, key) : vaesdq_u8(state, key)) ^
                vld1q_u8(keys.Key(keys.rounds));
    }
}

template <bool Forward, std::size_t Lanes = 8>
VEXLO_ARMV8_AES_TARGET void run(const Schedule& keys, ByteSpan blocks) {
    uint8x16_t states[Lanes];
    while (blocks.size() >= sizeof states) {
        const ByteSpan group = take(blocks, sizeof states);
        for (std::size_t i = 0; i < Lanes; ++i) states[i] = vld1q_u8(&group[i * aes_block_size]);
        run_rounds<Forward>(keys, states);
        for (std::size_t i = 0; i < Lanes; ++i) vst1q_u8(&group[i * aes_block_size], states[i]);
    }
    // Ten blocks make one group of eight, and the single-lane version takes the other two. That
    // version does not call itself again.
    if constexpr (Lanes > 1) run<Forward, 1>(keys, blocks);
}

class Armv8 final : public Kernel {
public:
    // The inverse schedule is already in the order of use, so run_rounds can count upwards for
    // decryption too.
    explicit Armv8(const Schedule& schedule) : forward_(schedule), backward_(inverse(schedule)) {}

    void Encrypt(ByteSpan blocks) const override { run<true>(forward_, blocks); }
    void Decrypt(ByteSpan blocks) const override { run<false>(backward_, blocks); }

    VEXLO_ARMV8_AES_TARGET void EncryptChained(std::uint8_t* chain,
                                               ByteSpan blocks) const override {
        uint8x16_t state[] = {vld1q_u8(chain)};
        // Each block needs the ciphertext of the one before it, so lanes cannot run side by side
        // here. `blocks` must hold whole blocks, as 16 bytes are loaded at every step.
        for (std::size_t at = 0; at < blocks.size(); at += aes_block_size) {
            state[0] ^= vld1q_u8(&blocks[at]);
            run_rounds<true>(forward_, state);
            vst1q_u8(&blocks[at], state[0]);
        }
        // Leaves the last ciphertext block for the next call to continue from.
        vst1q_u8(chain, state[0]);
    }

private:
    Wiped<Schedule> forward_;
    Wiped<Schedule> backward_;
};

}  // namespace

std::unique_ptr<BlockCipher> make_armv8(const Schedule& schedule) {
    return std::make_unique<Armv8>(schedule);
}

}  // namespace vexlo::aes

#endif
