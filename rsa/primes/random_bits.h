#pragma once

#include "bignum/bignum.h"

namespace vexlo {

/// Sets bit `bits` - 1 of `*x`, draws the bits below it from /dev/random, and raises the count to
/// cover them. Higher bits and the sign stay. On failure `*x` is untouched: 0 bits give
/// `rsa_allocation_failed`, and more than a number holds `rsa_bad_length`.
[[nodiscard]] crypto_status bn_random_bits(bn_number* x, std::uint32_t bits);

}  // namespace vexlo
