/*
 * Runs the Keccak sponge: input is XORed into the lanes, the state is permuted whenever a block is
 * full, and output is read from the same lanes. `position_` carries a partly filled block from one
 * `Update` to the next. `Finish` pads that block and overwrites nothing but the output, permuting
 * before each block it gives.
 */
#include "crypto/hash/Sponge.h"

#include <algorithm>

#include "crypto/base/cpu.h"
#include "crypto/base/endian.h"
#include "crypto/hash/kernels/keccak_kernels.h"

namespace vexlo {
namespace {

void absorb(keccak::State& state, const std::uint8_t* blocks, std::size_t count,
            std::size_t lanes) {
#if defined(__x86_64__)
    if (cpu::has(cpu::bmi2)) return keccak::absorb_bmi2(state, blocks, count, lanes);
#endif
    keccak::absorb_portable(state, blocks, count, lanes);
}

/// The bare permutation is the absorbing of one empty block.
void permute(keccak::State& state) {
    absorb(state, nullptr, 1, 0);
}

}  // namespace

void keccak_f1600(std::uint8_t* state) {
    Wiped<keccak::State> lanes;
    for (std::size_t i = 0; i < lanes.size(); ++i) lanes[i] = load_le<std::uint64_t>(state + 8 * i);
    permute(lanes);
    for (std::size_t i = 0; i < lanes.size(); ++i) store_le(lanes[i], state + 8 * i);
}

void Sponge::Update(ByteView bytes) {
    while (!bytes.empty()) {
        // Whole blocks go to the kernel in one call, which needs a block boundary and a rate of
        // whole lanes. With a rate of 136, 300 bytes give two blocks here; the other 28 go in
        // below as three lanes and four single bytes.
        if (position_ == 0 && rate_ % 8 == 0 && bytes.size() >= rate_) {
            const std::size_t blocks = bytes.size() / rate_;
            absorb(lanes_, bytes.data(), blocks, rate_ / 8);
            bytes = bytes.subspan(blocks * rate_);
            continue;
        }
        std::size_t taken = 1;
        // A whole lane is taken only if neither the input nor the block ends within it.
        if (position_ % 8 == 0 && std::min(bytes.size(), rate_ - position_) >= 8) {
            lanes_[position_ / 8] ^= load_le<std::uint64_t>(bytes.data());
            taken = 8;
        } else {
            XorByte(position_, bytes.front());
        }
        bytes = bytes.subspan(taken);
        position_ += taken;
        // Permuting at once keeps `position_` below the rate, so `Finish` has room for the suffix.
        if (position_ == rate_) Permute();
    }
}

void Sponge::FillBlock() {
    // XORing zeros would change nothing, so skipping to the permutation gives the same state.
    if (position_ > 0) Permute();
}

void Sponge::Finish(ByteSpan output) {
    XorByte(position_, suffix_);
    // Where the first bit of the padding is the last of the block, its last bit needs another.
    if ((suffix_ & 0x80) != 0 && position_ == rate_ - 1) Permute();
    // XOR lets both marks share a byte: with one byte free, suffix 0x06 becomes 0x86.
    XorByte(rate_ - 1, 0x80);

    while (!output.empty()) {
        Permute();
        const std::size_t count = std::min(output.size(), rate_);
        std::size_t i = 0;
        for (; i + 8 <= count; i += 8) store_le(lanes_[i / 8], &output[i]);
        for (; i < count; ++i) output[i] = lanes_[i / 8] >> (i % 8 * 8);
        output = output.subspan(count);
    }
}

void Sponge::XorByte(std::size_t index, std::uint8_t byte) {
    lanes_[index / 8] ^= std::uint64_t{byte} << (index % 8 * 8);
}

void Sponge::Permute() {
    permute(lanes_);
    position_ = 0;
}

}  // namespace vexlo
