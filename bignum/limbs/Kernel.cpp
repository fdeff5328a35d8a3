#include "bignum/limbs/Kernel.h"

#include "bignum/limbs/schoolbook.h"
#include "crypto/base/cpu.h"

namespace vexlo::limbs {
namespace {

Limb portable_row(Limb* sum, const Limb* a, std::size_t n, Limb b) {
    Limb carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Wide column = Wide{a[i]} * b + sum[i] + carry;
        sum[i] = low(column);
        carry = high(column);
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
