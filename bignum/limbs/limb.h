#pragma once

#include <cstddef>
#include <cstdint>

#include "crypto/base/masks.h"

/// The arithmetic behind the records, on machine words. Not part of the library's interface.
/// Rows of limbs lie least significant first. Nothing in this file branches on their values.
namespace vexlo::limbs {

using Limb = std::uint64_t;
__extension__ using Wide = unsigned __int128;

inline constexpr std::size_t limb_bits = 64;

[[nodiscard]] constexpr Limb low(Wide value) {
    return static_cast<Limb>(value);
}

[[nodiscard]] constexpr Limb high(Wide value) {
    return static_cast<Limb>(value >> limb_bits);
}

[[nodiscard]] constexpr Wide join(Limb upper, Limb lower) {
    return Wide{upper} << limb_bits | lower;
}

/// Exact for the most negative value too.
[[nodiscard]] constexpr Limb magnitude(std::int64_t value) {
    return value < 0 ? 0 - static_cast<Limb>(value) : static_cast<Limb>(value);
}

/// Adds `term` to `sum` and its carry to `carries`. Compilers make an add-with-carry of this, and
/// worse code of the same sum in a `Wide`.
inline void accumulate(Limb& sum, Limb term, Limb& carries) {
    sum += term;
    carries += sum < term;
}

/// Gives the carry. `sum` may be either operand.
inline Limb add(const Limb* a, const Limb* b, std::size_t n, Limb* sum) {
    Limb carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Limb column = a[i];
        Limb next = 0;
        accumulate(column, b[i], next);
        accumulate(column, carry, next);
        sum[i] = column;
        carry = next;
    }
    return carry;
}

/// Gives the borrow. `difference` may be either operand.
inline Limb subtract(const Limb* a, const Limb* b, std::size_t n, Limb* difference) {
    Limb borrow = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Limb column = a[i] - b[i];
        const Limb next = (a[i] < b[i]) + (column < borrow);
        difference[i] = column - borrow;
        borrow = next;
    }
    return borrow;
}

/// Takes the `n` limbs of `x` under the bit `top`, and subtracts `m` unless that is the greater.
/// `out` must not overlap `x`.
inline void subtract_unless_less(const Limb* x, Limb top, const Limb* m, std::size_t n, Limb* out) {
    const Limb less = ct::from_bit(subtract(x, m, n, out) & ~top);
    for (std::size_t i = 0; i < n; ++i) out[i] = ct::select(less, x[i], out[i]);
}

}  // namespace vexlo::limbs
