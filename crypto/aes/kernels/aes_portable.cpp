#include <cstring>

#include "crypto/aes/kernels/aes_kernels.h"
#include "crypto/aes/kernels/bitsliced.h"
#include "crypto/base/wipe.h"
#include "crypto/cipher/bytes.h"

// Four blocks at a time, bitsliced. A block takes 16 bits of each plane: a nibble for each column,
// and in it a bit for each row.

namespace vexlo::aes {
namespace {

constexpr std::size_t group_size = 4 * aes_block_size;
constexpr std::uint64_t each_block = 0x0001'0001'0001'0001;
constexpr std::uint64_t each_column = 0x1111'1111'1111'1111;

/// Rotates each field of `width` bits to the right; `ones` has the lowest bit of each.
std::uint64_t rotate_fields(std::uint64_t plane, std::uint64_t ones, unsigned width, unsigned by) {
    const std::uint64_t low = ones * ((1U << (width - by)) - 1);
    return (plane >> by & low) | (plane << (width - by) & ~low);
}

/// Moves row r to the left by r * `Step` columns: 1 is ShiftRows, and 3 its inverse.
template <unsigned Step>
Planes shift_rows(Planes planes) {
    for (std::uint64_t& plane : planes) {
        std::uint64_t shifted = plane & each_column;
        for (unsigned row = 1; row < 4; ++row) {
            shifted |= rotate_fields(plane, each_block, 16, row * Step % 4 * 4) & each_column
                                                                                      << row;
        }
        plane = shifted;
    }
    return planes;
}

/// In each column, row r takes the byte of row r + `Rows`.
template <unsigned Rows>
Planes rotate_columns(Planes planes) {
    for (std::uint64_t& plane : planes) plane = rotate_fields(plane, each_column, 4, Rows);
    return planes;
}

Planes times_x(const Planes& a) {
    return {a[7], a[0] ^ a[7], a[1], a[2] ^ a[7], a[3] ^ a[7], a[4], a[5], a[6]};
}

Planes mix_columns(const Planes& a) {
    const Planes next = rotate_columns<1>(a);
    const Planes pair = a ^ next;
    return times_x(pair) ^ next ^ rotate_columns<2>(pair);
}

/// The inverse polynomial is that of MixColumns times {04}x^2 + {05}.
Planes inv_mix_columns(const Planes& a) {
    return mix_columns(a ^ times_x(times_x(a ^ rotate_columns<2>(a))));
}

class Portable final : public Kernel {
public:
    explicit Portable(const Schedule& schedule) : rounds_(schedule.rounds) {
        for (std::size_t round = 0; round <= rounds_; ++round) {
            keys_[round] = slice({schedule.Key(round), aes_block_size});
            for (std::uint64_t& plane : keys_[round]) {
                plane |= plane << 16;
                plane |= plane << 32;
            }
        }
    }

    void Encrypt(ByteSpan blocks) const override {
        while (!blocks.empty()) {
            const ByteSpan group = take(blocks, group_size);
            Planes state = slice(group) ^ keys_[0];
            for (std::size_t round = 1; round <= rounds_; ++round) {
                sub_bytes(state);
                state = shift_rows<1>(state);
                if (round < rounds_) state = mix_columns(state);
                state = state ^ keys_[round];
            }
            unslice(state, group);
        }
    }

    void Decrypt(ByteSpan blocks) const override {
        while (!blocks.empty()) {
            const ByteSpan group = take(blocks, group_size);
            Planes state = slice(group);
            for (std::size_t round = rounds_; round >= 1; --round) {
                state = state ^ keys_[round];
                if (round < rounds_) state = inv_mix_columns(state);
                state = shift_rows<3>(state);
                inv_sub_bytes(state);
            }
            unslice(state ^ keys_[0], group);
        }
    }

    void EncryptChained(std::uint8_t* chain, ByteSpan blocks) const override {
        while (!blocks.empty()) {
            const ByteSpan block = take(blocks, aes_block_size);
            xor_into(block, chain);
            Encrypt(block);
            std::memcpy(chain, block.data(), aes_block_size);
        }
    }

private:
    std::size_t rounds_;
    Wiped<std::array<Planes, max_rounds + 1>> keys_;
};

}  // namespace

Wiped<Schedule> inverse(const Schedule& schedule) {
    Wiped<Schedule> result = schedule;
    for (std::size_t round = 0; round <= schedule.rounds; ++round) {
        const Planes key = slice({schedule.Key(schedule.rounds - round), aes_block_size});
        const bool is_outer = round == 0 || round == schedule.rounds;
        unslice(is_outer ? key : inv_mix_columns(key), {result.Key(round), aes_block_size});
    }
    return result;
}

std::unique_ptr<BlockCipher> make_portable(const Schedule& schedule) {
    return std::make_unique<Portable>(schedule);
}

}  // namespace vexlo::aes
