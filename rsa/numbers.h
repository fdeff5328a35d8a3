#pragma once

#include "bignum/bignum.h"
#include "crypto/base/masks.h"
#include "crypto/base/wipe.h"

/// Numbers that may be secret, to and from bytes with the least significant first. Unlike
/// `bn_to_bytes`, nothing here branches on a value, or on how many of its digits are zero.
namespace vexlo {

using SecretNumber = Wiped<bn_number>;

inline constexpr std::uint32_t number_capacity_bits = bn_max_digits * bn_digit_bits;

/// Digit `i` of the record; zero from its count on.
[[nodiscard]] inline std::uint32_t digit_of(const bn_number& x, std::uint32_t i) {
    return x.digits[i] & ct::is_less(i, x.count);
}

/// Replaces the digits that `bytes` reach, and raises the count to cover them. They must fit.
void load_number(ByteView bytes, bn_number* x);

/// Fills `bytes`, at most a record's worth, with the low bytes of `x`.
void store_number(const bn_number& x, ByteSpan bytes);

}  // namespace vexlo
