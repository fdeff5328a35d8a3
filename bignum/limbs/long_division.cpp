#include "bignum/limbs/long_division.h"

#include <bit>

namespace vexlo::limbs {
namespace {

/// The quotient of the n + 1 limbs at `u` by the n limbs at `v`, or one more. It needs the top bit
/// of `v` set and a quotient that fits a limb.
Limb estimate_quotient(const Limb* u, const Limb* v, std::size_t n) {
    const Wide lead = join(u[n], u[n - 1]);
    Limb q = u[n] == v[n - 1] ? ~Limb{0} : low(lead / v[n - 1]);
    if (n == 1) return q;
    // The next limb of each side shows nearly every excess. This runs at most twice.
    Wide rest = lead - Wide{q} * v[n - 1];
    while (high(rest) == 0 && Wide{q} * v[n - 2] > join(low(rest), u[n - 2])) {
        --q;
        rest += v[n - 1];
    }
    return q;
}

/// Subtracts q v from the n limbs at `u`, and gives what the limb above them owes.
Limb subtract_multiple(Limb* u, const Limb* v, std::size_t n, Limb q) {
    Limb owed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Wide product = Wide{v[i]} * q + owed;
        owed = high(product) + (u[i] < low(product));
        u[i] -= low(product);
    }
    return owed;
}

}  // namespace

Division divide(const Natural& dividend, const Natural& divisor) {
    if (dividend < divisor) return {Natural(), dividend};

    const std::size_t n = divisor.Width();
    const int shift = std::countl_zero(divisor[n - 1]);
    const Natural v = divisor << shift;
    Natural u = dividend << shift;
    Natural quotient = Natural::Zero(dividend.Width() - n + 1);
    for (std::size_t j = quotient.Width(); j-- > 0;) {
        Limb* window = u.Data() + j;
        quotient[j] = estimate_quotient(window, v.Data(), n);
        if (subtract_multiple(window, v.Data(), n, quotient[j]) > window[n]) {
            --quotient[j];
            add(window, v.Data(), n, window);
        }
        window[n] = 0;
    }
    return {quotient.Trimmed(), (u >> shift).Trimmed()};
}

}  // namespace vexlo::limbs
