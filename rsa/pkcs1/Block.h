#pragma once

#include <array>

#include "rsa/numbers.h"

namespace vexlo::pkcs1 {

/// An encoded message EM as RFC 8017 writes it, most significant byte first. It starts as zeros
/// and is wiped at the end.
class Block {
public:
    static constexpr std::size_t capacity = number_capacity_bits / 8;

    /// `size` is at most `capacity`.
    explicit Block(std::size_t size) : size_(size) {}

    [[nodiscard]] ByteSpan Bytes() { return {bytes_.data(), size_}; }

    /// I2OSP. Gives the mask (masks.h) of whether the number fits.
    [[nodiscard]] unsigned Read(const bn_number& number);

    /// OS2IP, into the low digits of `*number`, whose count is raised to cover them.
    void Write(bn_number* number) const;

private:
    Wiped<std::array<std::uint8_t, capacity>> bytes_;
    std::size_t size_;
};

/// Fills `bytes` at random, with the top bit set. This is the form of a seed and a salt.
[[nodiscard]] crypto_status draw_with_top_bit(ByteSpan bytes);

}  // namespace vexlo::pkcs1
