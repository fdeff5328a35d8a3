/*
 * Encrypts or decrypts data in place by XOR with the Salsa20 keystream, several blocks per pass.
 * Each vector holds the same state word of neighbouring blocks, so the rounds treat all lanes
 * alike, and a transposition then puts the bytes in block order. The state is read and not written
 * back, so a caller that goes on with a stream must advance the counter itself.
 */
#pragma once

#include "crypto/base/endian.h"
#include "crypto/base/wipe.h"
#include "crypto/cipher/bytes.h"
#include "crypto/speck_salsa/kernels/salsa_kernels.h"

/// Salsa20 on as many blocks as a vector has lanes. Each kernel compiles this for its own vectors,
/// which is why it must be inlined.
namespace vexlo::salsa {

template <unsigned By, class Vector>
[[gnu::always_inline]] inline void mix(Vector& target, const Vector& a, const Vector& b) {
    const Vector sum = a + b;
    // By must lie between 1 and 31, since a shift by all 32 bits is undefined.
    target ^= sum << By | sum >> (32 - By);
}

template <class Vector>
[[gnu::always_inline]] inline void quarter_round(Vector& a, Vector& b, Vector& c, Vector& d) {
    mix<7>(b, a, d);
    mix<9>(c, b, a);
    mix<13>(d, c, b);
    mix<18>(a, d, c);
}

template <class Vector>
[[gnu::always_inline]] inline void double_round(Vector* x) {
    quarter_round(x[0], x[4], x[8], x[12]);
    quarter_round(x[5], x[9], x[13], x[1]);
    quarter_round(x[10], x[14], x[2], x[6]);
    quarter_round(x[15], x[3], x[7], x[11]);

    // The columns are done; the rows build on their results, so the halves cannot be swapped.
    quarter_round(x[0], x[1], x[2], x[3]);
    quarter_round(x[5], x[6], x[7], x[4]);
    quarter_round(x[10], x[11], x[8], x[9]);
    quarter_round(x[15], x[12], x[13], x[14]);
}

template <class Vector>
[[gnu::always_inline]] inline void crypt_lanes(const State& state, ByteSpan data) {
    constexpr std::size_t lanes = sizeof(Vector) / sizeof(std::uint32_t);
    struct Scratch {
        Vector input[16];
        std::uint32_t output[16][lanes];
        std::uint8_t keystream[lanes * block_size];
    };
    Wiped<Scratch> scratch;
    auto& input = scratch.input;
    // The scalar is added in each lane, so input must start as zeros for this to be a plain fill.
    for (std::size_t word = 0; word < 16; ++word) input[word] += state[word];
    // With four lanes and a counter of 5, the lanes hold 5, 6, 7 and 8, and the next pass starts
    // at 9.
    for (std::size_t lane = 0; lane < lanes; ++lane) input[counter_word][lane] += lane;

    while (!data.empty()) {
        Vector x[16];
        for (std::size_t word = 0; word < 16; ++word) x[word] = input[word];
        for (int round = 0; round < 20; round += 2) double_round(x);
        for (std::size_t word = 0; word < 16; ++word) {
            const Vector sum = x[word] + input[word];
            std::memcpy(scratch.output[word], &sum, sizeof sum);
        }
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            for (std::size_t word = 0; word < 16; ++word) {
                store_le(scratch.output[word][lane],
                         &scratch.keystream[lane * block_size + 4 * word]);
            }
        }
        xor_into(take(data, sizeof scratch.keystream), scratch.keystream);
        input[counter_word] += std::uint32_t{lanes};
    }
}

}  // namespace vexlo::salsa
