#pragma once

#include <array>

#include "crypto/aes/aes.h"

namespace vexlo::aes {

inline constexpr std::size_t max_rounds = 14;

/// The round keys of FIPS 197, 5.2: one more than there are rounds.
struct Schedule {
    std::size_t rounds;
    std::array<std::uint8_t, aes_block_size*(max_rounds + 1)> bytes;

    [[nodiscard]] const std::uint8_t* Key(std::size_t round) const {
        return &bytes[aes_block_size * round];
    }
};

/// What every kernel derives from.
class Kernel : public BlockCipher {
public:
    std::size_t BlockSize() const final { return aes_block_size; }
};

[[nodiscard]] std::unique_ptr<BlockCipher> make_portable(const Schedule& schedule);

}  // namespace vexlo::aes
