#pragma once

#include "bignum/number.h"

namespace vexlo {

/// gcd(|a|, |b|) by Lehmer's method. The gcd of two zeros is zero.
[[nodiscard]] crypto_status bn_gcd_lehmer(const bn_number& a, const bn_number& b, bn_number* out);

/// The gcd and the cofactors of Euclid's algorithm: |a| x + |b| y = g.
/// When b is zero, x = 1 and y = 0 are written as digits only, so prepare both with `bn_init`.
/// When a is a proper divisor of b, y is a zero with sign 1.
[[nodiscard]] crypto_status bn_ext_euclid(const bn_number& a, const bn_number& b, bn_number* g,
                                          bn_number* x, bn_number* y);

/// The inverse of a modulo |m|, below |m|. Gives `status::not_invertible` unless their gcd is 1.
[[nodiscard]] crypto_status bn_mod_inverse(const bn_number& a, const bn_number& m, bn_number* out);

/// Euclid's algorithm on words: a x + b y = g.
crypto_status bn_egcd_i64(std::uint64_t a, std::uint64_t b, std::uint64_t* g, std::int64_t* x,
                          std::int64_t* y);

/// The cofactor of `a` from `bn_egcd_i64`, which may be negative. It is an inverse modulo `n` only
/// if the gcd is 1, and nothing checks that.
crypto_status bn_mod_inverse_i64(std::uint64_t a, std::uint64_t n, std::int64_t* inv);

}  // namespace vexlo
