#pragma once

#include <ostream>

#include <gmpxx.h>

#include "bignum/bignum.h"

namespace vexlo {

/// Whole records: every digit, the count and the sign.
bool operator==(const bn_number& a, const bn_number& b);
std::ostream& operator<<(std::ostream& stream, const bn_number& x);

}  // namespace vexlo

namespace vexlo::test {

mpz_class two_to(unsigned bits);

/// The trimmed record of `value`.
bn_number number(const mpz_class& value);
/// The same with the given count.
bn_number number(const mpz_class& value, std::uint32_t count);
/// `x` with sign 1.
bn_number negative(bn_number x);

mpz_class value_of(const bn_number& x);

/// An output full of leftovers, which a routine must replace or leave just so.
bn_number dirty();

}  // namespace vexlo::test
