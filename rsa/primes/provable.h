#pragma once

#include "bignum/bignum.h"

/// Both routines give `rsa_bad_length` unless `bits` is from 2 to 4096, or the status of a failed
/// random draw. They write all of `*out`, and leave it untouched on failure.
namespace vexlo {

/// A random odd number of `bits` bits whose two top bits are set.
[[nodiscard]] crypto_status prime_random_candidate(std::uint32_t bits, bn_number* out);

/// A prime of that form, by Maurer's method (HAC 4.62), which proves what it finds.
/// Not constant-time.
[[nodiscard]] crypto_status prime_generate_provable(std::uint32_t bits, bn_number* out);

}  // namespace vexlo
