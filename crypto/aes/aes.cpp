/*
 * Expands an AES key into round keys and passes them to a kernel chosen by the processor's
 * features.
 */
#include "crypto/aes/aes.h"

#include <algorithm>

#include "crypto/aes/kernels/aes_kernels.h"
#include "crypto/aes/kernels/bitsliced.h"
#include "crypto/base/cpu.h"
#include "crypto/base/wipe.h"

namespace vexlo {
namespace {

// Applies the S-box through bit planes, since a table lookup would have an address that depends on
// the key.
void sub_word(ByteSpan word) {
    Wiped<aes::Planes> planes = aes::slice(word);
    aes::sub_bytes(planes);
    aes::unslice(planes, word);
}

Wiped<aes::Schedule> expand(ByteView key) {
    constexpr std::uint8_t round_constants[] = {1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};
    Wiped<aes::Schedule> schedule;
    // Gives 10, 12 or 14 rounds for 16, 24 or 32 bytes.
    schedule.rounds = key.size() / 4 + 6;
    auto& bytes = schedule.bytes;
    std::copy(key.begin(), key.end(), bytes.begin());

    for (std::size_t at = key.size(); at < aes_block_size * (schedule.rounds + 1); at += 4) {
        const ByteSpan word(&bytes[at], 4);
        std::copy_n(&bytes[at - 4], 4, word.begin());
        if (at % key.size() == 0) {
            std::rotate(word.begin(), word.begin() + 1, word.end());
            sub_word(word);
            // With a 16-byte key `at` runs from 16 to 172, so the index goes from 0 at 16 to 9 at
            // 160, the last constant.
            word[0] ^= round_constants[at / key.size() - 1];
        } else if (key.size() == 32 && at % key.size() == 16) {
            sub_word(word);
        }
        for (std::size_t i = 0; i < 4; ++i) word[i] ^= bytes[at - key.size() + i];
    }
    return schedule;
}

}  // namespace

std::unique_ptr<BlockCipher> make_aes(ByteView key) {
    if (key.size() != 16 && key.size() != 24 && key.size() != 32) return nullptr;
    const Wiped<aes::Schedule> schedule = expand(key);
#if defined(__x86_64__)
    // Tested first, or the plain AES kernel would be picked on processors that have both.
    if (cpu::has(cpu::aes | cpu::vaes)) return aes::make_vaes(schedule);
    if (cpu::has(cpu::aes)) return aes::make_x86(schedule);
#elif defined(VEXLO_ARMV8_AES_TARGET)
    if (cpu::has(cpu::aes)) return aes::make_armv8(schedule);
#endif
    return aes::make_portable(schedule);
}

}  // namespace vexlo
