#pragma once

#include <bit>

#include "crypto/base/endian.h"
#include "crypto/hash/kernels/keccak_kernels.h"

/// Keccak-f[1600] (FIPS 202, 3.2), for each kernel to compile with its own instructions.
namespace vexlo::keccak {

inline constexpr unsigned rounds = 24;

/// What iota adds in each round: the bits of a shift register (algorithms 5 and 6).
inline constexpr auto round_constants = [] {
    std::array<std::uint64_t, rounds> constants{};
    unsigned shift_register = 1;
    for (std::uint64_t& constant : constants) {
        for (unsigned j = 0; j < 7; ++j) {
            constant |= std::uint64_t{shift_register & 1} << ((1U << j) - 1);
            shift_register = (shift_register << 1) ^ (shift_register >> 7) * 0x171;
        }
    }
    return constants;
}();

/// How far rho rotates each lane (table 2).
inline constexpr int rotations[5][5] = {
    {0, 1, 62, 28, 27},  {36, 44, 6, 55, 20}, {3, 10, 43, 25, 39},
    {41, 45, 15, 21, 8}, {18, 2, 61, 56, 14},
};

/// One round from `in` to `out`. It finishes one row at a time, which keeps few values alive.
[[gnu::always_inline]] inline void round(const State& in, State& out, std::uint64_t constant) {
    std::uint64_t parity[5];
#pragma GCC unroll 5
    for (unsigned x = 0; x < 5; ++x) {
        parity[x] = in[x] ^ in[x + 5] ^ in[x + 10] ^ in[x + 15] ^ in[x + 20];
    }

    std::uint64_t theta[5];
#pragma GCC unroll 5
    for (unsigned x = 0; x < 5; ++x) {
        theta[x] = parity[(x + 4) % 5] ^ std::rotl(parity[(x + 1) % 5], 1);
    }

#pragma GCC unroll 5
    for (unsigned y = 0; y < 5; ++y) {
        std::uint64_t row[5];
#pragma GCC unroll 5
        for (unsigned x = 0; x < 5; ++x) {
            const unsigned column = (x + 3 * y) % 5;  // Pi brings (column, x) to (x, y).
            row[x] = std::rotl(in[column + 5 * x] ^ theta[column], rotations[x][column]);
        }
#pragma GCC unroll 5
        for (unsigned x = 0; x < 5; ++x) {
            out[x + 5 * y] = row[x] ^ (~row[(x + 1) % 5] & row[(x + 2) % 5]);
        }
    }
    out[0] ^= constant;
}

[[gnu::always_inline]] inline void absorb_blocks(State& state, const std::uint8_t* blocks,
                                                 std::size_t count, std::size_t lanes) {
    for (; count > 0; --count, blocks += 8 * lanes) {
        for (std::size_t i = 0; i < lanes; ++i) state[i] ^= load_le<std::uint64_t>(blocks + 8 * i);
        for (unsigned i = 0; i < rounds; i += 2) {
            State between;
            round(state, between, round_constants[i]);
            round(between, state, round_constants[i + 1]);
        }
    }
}

}  // namespace vexlo::keccak
