#pragma once

#include <array>

#include "crypto/aes/aes.h"
#include "crypto/aes/kernels/armv8.h"
#include "crypto/base/wipe.h"

namespace vexlo::aes {

inline constexpr std::size_t max_rounds = 14;

/// The round keys of FIPS 197, 5.2: one more than there are rounds.
struct Schedule {
    std::size_t rounds;
    std::array<std::uint8_t, aes_block_size*(max_rounds + 1)> bytes;

    [[nodiscard]] const std::uint8_t* Key(std::size_t round) const {
        return &bytes[aes_block_size * round];
    }
    [[nodiscard]] std::uint8_t* Key(std::size_t round) { return &bytes[aes_block_size * round]; }
};

/// The keys of the equivalent inverse cipher (FIPS 197, 5.3.5), in the order of use. Processors
/// decrypt with these.
[[nodiscard]] Wiped<Schedule> inverse(const Schedule& schedule);

/// What every kernel derives from.
class Kernel : public BlockCipher {
public:
    std::size_t BlockSize() const final { return aes_block_size; }
};

[[nodiscard]] std::unique_ptr<BlockCipher> make_portable(const Schedule& schedule);

#if defined(__x86_64__)
/// Needs `cpu::aes`.
[[nodiscard]] std::unique_ptr<BlockCipher> make_x86(const Schedule& schedule);
/// Needs `cpu::aes` and `cpu::vaes`.
[[nodiscard]] std::unique_ptr<BlockCipher> make_vaes(const Schedule& schedule);
#elif defined(VEXLO_ARMV8_AES_TARGET)
/// Needs `cpu::aes`.
[[nodiscard]] std::unique_ptr<BlockCipher> make_armv8(const Schedule& schedule);
#endif

}  // namespace vexlo::aes
