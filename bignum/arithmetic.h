#pragma once

#include "bignum/number.h"

namespace vexlo {

/// |a| + |b| with sign 0; but when one operand is zero the other is copied, sign and all.
[[nodiscard]] crypto_status bn_add_abs(const bn_number& a, const bn_number& b, bn_number* out);

/// |a| - |b| with sign 0. Gives `status::negative_difference` when |a| < |b|.
[[nodiscard]] crypto_status bn_sub_abs(const bn_number& a, const bn_number& b, bn_number* out);

/// a + b. A zero sum carries the sign of b.
[[nodiscard]] crypto_status bn_add(const bn_number& a, const bn_number& b, bn_number* out);

/// a - b. A zero difference carries the opposite of the sign of b: 5 - 5 has sign 1.
[[nodiscard]] crypto_status bn_sub(const bn_number& a, const bn_number& b, bn_number* out);

/// a * b. The sign is 1 when the two signs differ, also for a zero product.
[[nodiscard]] crypto_status bn_mul(const bn_number& a, const bn_number& b, bn_number* out);

/// |a| * d with sign 0.
[[nodiscard]] crypto_status bn_mul_digit(const bn_number& a, std::uint32_t d, bn_number* out);

// These three step the magnitude in place. The sign stays, and the count grows only for a carry.

[[nodiscard]] crypto_status bn_increment(bn_number* x);
[[nodiscard]] crypto_status bn_add_two(bn_number* x);
/// Gives `status::decrement_of_zero` for a zero.
[[nodiscard]] crypto_status bn_decrement(bn_number* x);

/// `bn_copy`, then `bn_decrement`; so `*out` holds the copy when that fails.
[[nodiscard]] crypto_status bn_sub_one(const bn_number& a, bn_number* out);

}  // namespace vexlo
