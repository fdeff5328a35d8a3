/*
 * Checks the lengths and the constant of a Barrett reduction on records, and leaves the arithmetic
 * to `BarrettModulus`.
 */
#include "bignum/barrett.h"

#include "bignum/limbs/BarrettModulus.h"
#include "bignum/limbs/records.h"

namespace vexlo {

using namespace limbs;

crypto_status bn_barrett_mu(const bn_number& m, bn_number* out) {
    const std::uint32_t k = bn_count_digits(m);
    if (k == 0) return status::division_by_zero;
    // 2^(64k) takes 2k + 1 digits: k = 135 needs 271 of the 272 in a record, k = 136 would need
    // 273.
    if (2 * k + 1 > bn_max_digits) return status::modulus_too_long;
    return store(BarrettModulus(load(m)).Mu(), out);
}

crypto_status bn_barrett_reduce(const bn_number& x, const bn_number& m, const bn_number& mu,
                                bn_number* out) {
    const std::uint32_t k = bn_count_digits(m);
    if (k > bn_max_modulus_digits) return status::modulus_too_long;
    // This precedes the check of mu, so an x below m succeeds with any constant. A zero m falls
    // through to the next line.
    if (bn_compare_abs(x, m) < 0) return bn_copy(x, out);
    if (k == 0 || bn_count_digits(x) > 2 * k + 1) return status::barrett_operand_too_long;

    const BarrettModulus modulus(load(m), load(mu));
    if (!modulus.HasRightMu()) return status::wrong_barrett_constant;
    const Natural remainder = modulus.Reduce(load(x));
    return store(remainder, out, remainder.IsZero());
}

}  // namespace vexlo
