#pragma once

#include "bignum/number.h"

/// Shifts and single bits of the magnitude. The sign is neither read nor written. In place, the
/// count grows as far as the result needs and never shrinks.
namespace vexlo {

/// A zero, too, comes out of a left shift with a count of at least the whole digits shifted in.
[[nodiscard]] crypto_status bn_shift_left_digits(bn_number* x, std::uint32_t n);
[[nodiscard]] crypto_status bn_shift_left_bits(bn_number* x, std::uint32_t k);

crypto_status bn_shift_right_digits(bn_number* x, std::uint32_t n);
crypto_status bn_shift_right_bits(bn_number* x, std::uint32_t k);
crypto_status bn_shift_right_one(bn_number* x);

[[nodiscard]] crypto_status bn_set_bit(bn_number* x, std::uint32_t i);

/// Raises the count to i / 32, which stops just short of the digit that holds the bit.
[[nodiscard]] crypto_status bn_clear_bit(bn_number* x, std::uint32_t i);

/// The low `k` bits of |x|, trimmed.
crypto_status bn_mod_pow2(const bn_number& x, std::uint32_t k, bn_number* out);

}  // namespace vexlo
