#pragma once

#include "bignum/limbs/limb.h"

namespace vexlo::limbs {

/// The quadratic loops, where an exponentiation spends its time. Their branches and addresses
/// depend on the lengths alone. An output overlaps no input.
struct Kernel {
    /// Writes a b to a_length + b_length limbs.
    void (*multiply)(const Limb* a, std::size_t a_length, const Limb* b, std::size_t b_length,
                     Limb* product);

    /// Writes a^2 to 2n limbs, for n >= 1.
    void (*square)(const Limb* a, std::size_t n, Limb* product);

    /// Montgomery's reduction (HAC 14.32), short of its final subtraction: adds to the 2n limbs at
    /// `t` the multiple of m that clears the lower n, and gives the carry out of the upper n.
    /// `constant` is -1/m mod 2^64.
    Limb (*clear_low_half)(Limb* t, const Limb* m, std::size_t n, Limb constant);
};

/// The fastest one that this processor can run.
[[nodiscard]] const Kernel& best_kernel();

#if defined(__x86_64__)
/// Needs BMI2 and ADX.
extern const Kernel adx_kernel;
#endif

}  // namespace vexlo::limbs
