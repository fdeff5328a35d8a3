#pragma once

#include <cstdint>

#include "crypto/base/status.h"

namespace vexlo {

inline constexpr std::uint32_t bn_digit_bits = 32;
inline constexpr std::uint32_t bn_max_digits = 272;

/// A signed integer. Hold a secret one in `Wiped<bn_number>`.
struct bn_number {
    /// The magnitude, least significant digit first. Digits at and above `count` are zero.
    std::uint32_t digits[bn_max_digits] = {};
    /// A working width, which may include leading zero digits. More than 272 is read as 272.
    std::uint32_t count = 0;
    /// 1 for a negative number. A zero may carry it too, so test for zero with `bn_is_zero`.
    std::uint8_t sign = 0;
};

/// Makes `*x` a zero with count `n` and sign 0.
crypto_status bn_init(bn_number* x, std::uint32_t n);

/// Zeroes the digits. The count and the sign stay.
crypto_status bn_clear(bn_number* x);

/// Copies the digits and the sign, and trims the count.
crypto_status bn_copy(const bn_number& x, bn_number* dst);

/// Sets the count and keeps the value: refuses a count that would drop a significant digit.
crypto_status bn_resize(bn_number* x, std::uint32_t n);

crypto_status bn_swap(bn_number* x, bn_number* y);

/// Stores `v` in a record fresh from `bn_init(x, 2)`. It writes only what differs from that zero:
/// the significant digits of `v`, and the sign when `v` is negative.
crypto_status bn_set_int64(bn_number* x, std::int64_t v);

/// Makes `*x` a number of `n` digits from /dev/random, with count `n` even if the top one is zero.
/// After `status::random_failed` it is a zero of that count.
[[nodiscard]] crypto_status bn_random_digits(bn_number* x, std::uint32_t n);

// The questions below are about magnitudes: none of them reads a sign.

/// The count without leading zero digits.
[[nodiscard]] std::uint32_t bn_count_digits(const bn_number& x);

/// The position of the highest set bit plus one; 0 for zero.
[[nodiscard]] std::uint32_t bn_bit_length(const bn_number& x);

/// The bits in `count` digits, leading zeros included.
[[nodiscard]] std::uint32_t bn_bit_capacity(const bn_number& x);

/// False for every position beyond the counted digits.
[[nodiscard]] bool bn_test_bit(const bn_number& x, std::uint32_t i);

[[nodiscard]] bool bn_is_zero(const bn_number& x);
[[nodiscard]] bool bn_is_one(const bn_number& x);
[[nodiscard]] bool bn_is_equal(const bn_number& a, const bn_number& b);

/// -1, 0 or 1 as |a| is less than, equal to or greater than |b|.
[[nodiscard]] int bn_compare_abs(const bn_number& a, const bn_number& b);

}  // namespace vexlo
