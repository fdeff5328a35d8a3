#pragma once

#include <array>

#include "crypto/base/wipe.h"

namespace vexlo {

/// Applies Keccak-f[1600] (FIPS 202) to 200 bytes: 25 lanes, each least significant byte first.
void keccak_f1600(std::uint8_t* state);

/// The incremental core of SHA-3, SHAKE and all that is built on them. A copy goes on from the
/// same point. Nothing here allocates or throws.
class Sponge {
public:
    static constexpr std::size_t state_size = 200;
    static constexpr int state_bits = 8 * state_size;

    // The bits that keep the functions apart, then the first bit of the padding.
    static constexpr std::uint8_t sha3_suffix = 0x06;
    static constexpr std::uint8_t shake_suffix = 0x1F;
    static constexpr std::uint8_t cshake_suffix = 0x04;

    /// Whether a capacity, in bits, leaves a rate of one or more whole bytes.
    [[nodiscard]] static constexpr bool IsCapacity(std::int64_t capacity) {
        return capacity >= 0 && capacity < state_bits && capacity % 8 == 0;
    }

    /// `capacity` must pass `IsCapacity`.
    Sponge(int capacity, std::uint8_t suffix)
        : rate_((state_bits - capacity) / 8), suffix_(suffix) {}

    [[nodiscard]] static Sponge Sha3(int bits) { return {2 * bits, sha3_suffix}; }
    [[nodiscard]] static Sponge Shake(int capacity) { return {capacity, shake_suffix}; }

    /// The size of a block in bytes.
    [[nodiscard]] std::size_t Rate() const { return rate_; }

    /// Takes the next piece of the message, of any length.
    void Update(ByteView bytes);

    /// Takes zero bytes up to the end of the block that has been begun, if there is one.
    void FillBlock();

    /// Fills `output`, of any length. The sponge is spent afterwards.
    void Finish(ByteSpan output);

private:
    void XorByte(std::size_t index, std::uint8_t byte);
    void Permute();

    Wiped<std::array<std::uint64_t, 25>> lanes_;
    std::size_t rate_;
    std::size_t position_ = 0;  ///< In the block; always below the rate.
    std::uint8_t suffix_;
};

}  // namespace vexlo
