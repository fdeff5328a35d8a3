#pragma once

#include <algorithm>

#include "bignum/limbs/Natural.h"

/// Between the callers' records and the working numbers.
namespace vexlo::limbs {

/// The count of `x`, as far as a record can hold it.
[[nodiscard]] inline std::uint32_t counted_digits(const bn_number& x) {
    return std::min(x.count, bn_max_digits);
}

/// Digits 2i and 2i + 1.
[[nodiscard]] inline Limb limb_at(const bn_number& x, std::size_t i) {
    return Limb{x.digits[2 * i + 1]} << bn_digit_bits | x.digits[2 * i];
}

/// |x|, trimmed.
[[nodiscard]] Natural load(const bn_number& x);

/// Writes the whole record, trimmed. Of the value, the time shows only whether it fits.
crypto_status store(const Natural& value, bn_number* out, bool negative = false);

/// Writes the digits of a record, which must be there. The sign stays, and the count too unless the
/// value needs a greater one.
crypto_status update(const Natural& value, bn_number* x);

/// Raises the count to `count` if it is lower.
[[nodiscard]] crypto_status widen(bn_number* x, std::uint32_t count);

}  // namespace vexlo::limbs
