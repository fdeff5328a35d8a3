#pragma once

#include "bignum/number.h"

namespace vexlo {

/// The Montgomery product x y / R mod m (HAC 14.36), where R = 2^(32k) and m has k significant
/// digits, at most 269. Only magnitudes are read, and of x only its low k digits.
///
/// m must be odd and the low half of `mprime` must be -1/m mod 2^32; nothing checks either.
/// The result is below m when y is, and congruent to the product otherwise. It is 0 when m is.
[[nodiscard]] crypto_status bn_mont_mul(const bn_number& x, const bn_number& y, const bn_number& m,
                                        std::uint64_t mprime, bn_number* out);

}  // namespace vexlo
