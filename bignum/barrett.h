#pragma once

#include "bignum/number.h"

/// Barrett reduction (HAC 14.42). Here k is the number of significant digits of the modulus m.
/// Only magnitudes are read.
namespace vexlo {

/// The longest modulus of a reduction or an exponentiation: 4,288 bits.
inline constexpr std::uint32_t bn_max_modulus_digits = 134;

/// The constant mu = floor(2^(64k) / m). Gives `status::division_by_zero` when m is zero, and
/// `status::modulus_too_long` for k > 135, where 2^(64k) outgrows a record.
[[nodiscard]] crypto_status bn_barrett_mu(const bn_number& m, bn_number* out);

/// x mod m, given `mu` from `bn_barrett_mu` for the same m. An x below m is copied, sign and all;
/// any other multiple of m gives a zero with sign 1.
/// Gives `status::barrett_operand_too_long` when m is zero or x has more than 2k + 1 digits,
/// `status::modulus_too_long` for k > 134, and `status::wrong_barrett_constant` for another mu.
[[nodiscard]] crypto_status bn_barrett_reduce(const bn_number& x, const bn_number& m,
                                              const bn_number& mu, bn_number* out);

}  // namespace vexlo
