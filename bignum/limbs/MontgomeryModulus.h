#pragma once

#include "bignum/limbs/Kernel.h"
#include "bignum/limbs/Natural.h"

namespace vexlo::limbs {

/// Arithmetic modulo a trimmed odd m of n limbs on residues x R mod m, with R = 2^(64n).
/// Every operand has the width of m. No running time depends on the value of an operand.
class MontgomeryModulus {
public:
    explicit MontgomeryModulus(const Natural& m);
    /// With -1/m mod 2^32 from elsewhere.
    MontgomeryModulus(const Natural& m, std::uint32_t digit_constant);

    /// The residue of an x with no more digits than m, which has at most `bn_max_modulus_digits`.
    [[nodiscard]] Natural Enter(const Natural& x) const;
    [[nodiscard]] Natural Leave(Natural residue);

    /// x := x y / R mod m, which is below m if either operand is.
    void Multiply(Natural& x, const Natural& y);
    void Square(Natural& x);

private:
    void ReduceInto(Natural& x);

    Natural m_;
    Limb constant_;  ///< -1/m mod 2^64.
    const Kernel& kernel_ = best_kernel();
    Wiped<std::array<Limb, 2 * Natural::capacity>> product_;
};

}  // namespace vexlo::limbs
