#pragma once

#include <array>

#include "bignum/limbs/limb.h"
#include "bignum/number.h"
#include "crypto/base/wipe.h"

namespace vexlo::limbs {

/// A working number that is not negative, and is wiped when it goes.
///
/// Its width, the number of limbs in use, may include leading zeros; the limbs above are zero.
/// The width of a result, and the time it takes, follow from the widths of the operands alone,
/// except where noted. The caller sees to it that no width exceeds `capacity`.
class Natural {
public:
    /// A full record, a limb more for a product with a word, and another for a carry.
    static constexpr std::size_t capacity = bn_max_digits * bn_digit_bits / limb_bits + 2;

    Natural() = default;
    explicit Natural(Limb value) : width_(1) { limbs_[0] = value; }
    [[nodiscard]] static Natural Zero(std::size_t width);

    [[nodiscard]] std::size_t Width() const { return width_; }
    [[nodiscard]] Limb* Data() { return limbs_.data(); }
    [[nodiscard]] const Limb* Data() const { return limbs_.data(); }
    Limb& operator[](std::size_t i) { return limbs_[i]; }
    Limb operator[](std::size_t i) const { return limbs_[i]; }

    /// Padded with zeros, or cut down to its low limbs.
    [[nodiscard]] Natural Resized(std::size_t width) const;
    [[nodiscard]] Natural LowBits(std::size_t bits) const;

    // These three depend on the value.
    [[nodiscard]] Natural Trimmed() const { return Resized(SignificantWidth()); }
    [[nodiscard]] bool IsZero() const { return SignificantWidth() == 0; }
    [[nodiscard]] std::size_t BitLength() const;

private:
    [[nodiscard]] std::size_t SignificantWidth() const;

    Wiped<std::array<Limb, capacity>> limbs_;
    std::size_t width_ = 0;
};

/// One limb wider than the wider operand.
[[nodiscard]] Natural operator+(const Natural& a, const Natural& b);
/// As wide as a, and modulo that width when b is the greater.
[[nodiscard]] Natural operator-(const Natural& a, const Natural& b);
/// As wide as both together.
[[nodiscard]] Natural operator*(const Natural& a, const Natural& b);
/// Wider by the shift, rounded up to limbs.
[[nodiscard]] Natural operator<<(const Natural& a, std::size_t bits);
/// Narrower by the shift, rounded down to limbs.
[[nodiscard]] Natural operator>>(const Natural& a, std::size_t bits);

/// Exchanges two numbers of the same width when `mask` is all ones.
void swap_if(Limb mask, Natural& a, Natural& b);

// These two depend on the values.
[[nodiscard]] bool operator<(const Natural& a, const Natural& b);
/// |a - b|.
[[nodiscard]] Natural distance(const Natural& a, const Natural& b);

}  // namespace vexlo::limbs
