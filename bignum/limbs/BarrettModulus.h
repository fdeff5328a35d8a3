#pragma once

#include "bignum/limbs/Natural.h"

namespace vexlo::limbs {

/// A trimmed modulus m of k digits with its constant mu = floor(2^(64k) / m) (HAC 14.42).
class BarrettModulus {
public:
    explicit BarrettModulus(const Natural& m);
    /// With a constant from elsewhere, to be checked with `HasRightMu`.
    BarrettModulus(const Natural& m, const Natural& mu);

    [[nodiscard]] const Natural& Mu() const { return mu_; }
    [[nodiscard]] bool HasRightMu() const;

    /// x mod m in the width of m, for x of up to 2k + 1 digits in up to k + 1 limbs, and
    /// k <= `bn_max_modulus_digits`. The time does not depend on the value of x.
    [[nodiscard]] Natural Reduce(const Natural& x) const;

private:
    /// 2^(64k), trimmed.
    [[nodiscard]] Natural Scale() const;
    /// x less m times an estimate of x / m that is never too great.
    [[nodiscard]] Natural SubtractEstimate(const Natural& x) const;

    Natural m_;
    std::size_t k_;
    Natural mu_;
};

}  // namespace vexlo::limbs
