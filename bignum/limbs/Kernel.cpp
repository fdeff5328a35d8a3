/*
 * Picks the multiplication loops for this processor, with a row in plain C++ to build them from
 * where the ADX kernel cannot run.
 */
#include "bignum/limbs/Kernel.h"

#include "bignum/limbs/schoolbook.h"
#include "crypto/base/cpu.h"

namespace vexlo::limbs {
namespace {

[[gnu::always_inline]] inline Limb portable_row(Limb* sum, const Limb* a, std::size_t n, Limb b) {
    Limb carry = 0;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < n; ++i) {
        const Wide product = Wide{a[i]} * b + sum[i];
        Limb column = low(product);
        Limb next = high(product);
        // The column total is at most (2^64 - 1)^2 + 2(2^64 - 1) = 2^128 - 1, so `next` cannot
        // overflow.
        accumulate(column, carry, next);
        sum[i] = column;
        carry = next;
    }
    return carry;
}

}  // namespace

const Kernel& best_kernel() {
#if defined(__x86_64__)
    if (cpu::has(cpu::bmi2 | cpu::adx)) return adx_kernel;
#endif
    return schoolbook::kernel<portable_row>;
}

}  // namespace vexlo::limbs
