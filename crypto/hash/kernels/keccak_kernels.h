#pragma once

#include <array>
#include <cstdint>

/// Each kernel takes `count` blocks of `lanes` lanes: it XORs a block into the start of the state
/// and applies Keccak-f[1600], block after block.
namespace vexlo::keccak {

/// The lane at column x and row y has the index x + 5y.
using State = std::array<std::uint64_t, 25>;

void absorb_portable(State& state, const std::uint8_t* blocks, std::size_t count,
                     std::size_t lanes);

#if defined(__x86_64__)
/// Needs `cpu::bmi2`.
void absorb_bmi2(State& state, const std::uint8_t* blocks, std::size_t count, std::size_t lanes);
#endif

}  // namespace vexlo::keccak
