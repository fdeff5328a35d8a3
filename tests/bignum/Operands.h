#pragma once

#include <random>

#include "tests/bignum/numbers.h"

namespace vexlo::test {

/// A seeded source of numbers that provoke long carries and wrong quotient estimates.
class Operands {
public:
    std::uint32_t Between(std::uint32_t least, std::uint32_t most);

    /// Of exactly `digits` digits, most of them 0, 1, 2^31 or 2^32 - 1.
    mpz_class Exactly(std::uint32_t digits);
    /// Short numbers, zero among them, come as often as long ones.
    mpz_class UpTo(std::uint32_t digits);
    mpz_class SignedUpTo(std::uint32_t digits);

    /// The record of `value`, often with leading zero digits.
    bn_number Padded(const mpz_class& value);

private:
    std::mt19937 engine_;
};

}  // namespace vexlo::test
