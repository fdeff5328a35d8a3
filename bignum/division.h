#pragma once

#include "bignum/number.h"

/// A zero divisor gives `status::division_by_zero`.
namespace vexlo {

/// Long division. The quotient is rounded towards zero and the remainder has the sign of a, except
/// that the remainder of an exact division is a zero with sign 1.
/// When |a| < |b|, `*r` is a copy of a, and `*q` is cleared but keeps its count and sign.
[[nodiscard]] crypto_status bn_divmod(const bn_number& a, const bn_number& b, bn_number* q,
                                      bn_number* r);

/// a mod |b|, from 0 to |b| - 1 also for a negative a. A positive multiple of b gives the zero
/// with sign 1 that `bn_divmod` leaves.
[[nodiscard]] crypto_status bn_mod(const bn_number& a, const bn_number& b, bn_number* out);

/// |x| mod d.
[[nodiscard]] crypto_status bn_mod_u32(const bn_number& x, std::uint32_t d, std::uint32_t* r);

}  // namespace vexlo
