/*
 * Multiplies modulo an odd m without dividing. `Enter` turns a number into a residue, `Multiply`
 * and `Square` form a double-width product in the shared buffer `product_` and reduce it into x,
 * and `Leave` turns the residue back.
 */
#include "bignum/limbs/MontgomeryModulus.h"

#include "bignum/gcd.h"
#include "bignum/limbs/BarrettModulus.h"

namespace vexlo::limbs {
namespace {

/// -1/m mod 2^32.
std::uint32_t negated_inverse(const Natural& m) {
    std::int64_t inverse = 0;
    // The cofactor may be negative, and the cast brings it into range. For m[0] = 3 it is
    // -1431655765, which gives 1431655765; three times that is 2^32 - 1.
    bn_mod_inverse_i64(static_cast<std::uint32_t>(m[0]), Limb{1} << bn_digit_bits, &inverse);
    return static_cast<std::uint32_t>(-inverse);
}

}  // namespace

MontgomeryModulus::MontgomeryModulus(const Natural& m) : MontgomeryModulus(m, negated_inverse(m)) {}

// One step of Newton's iteration doubles the number of bits for which the constant is right.
MontgomeryModulus::MontgomeryModulus(const Natural& m, std::uint32_t digit_constant)
    : m_(m), constant_(digit_constant * (2 + m[0] * digit_constant)) {}

Natural MontgomeryModulus::Enter(const Natural& x) const {
    // R can be one digit longer than m, so x R has up to 2k + 1 digits, just what `Reduce`
    // accepts.
    return BarrettModulus(m_).Reduce(x << m_.Width() * limb_bits);
}

Natural MontgomeryModulus::Leave(Natural residue) {
    // Multiplying x R by a plain 1 divides out R. The 1 is padded because the kernel reads n
    // limbs.
    Multiply(residue, Natural(1).Resized(m_.Width()));
    return residue;
}

void MontgomeryModulus::Multiply(Natural& x, const Natural& y) {
    kernel_.multiply(x.Data(), m_.Width(), y.Data(), m_.Width(), product_.data());
    ReduceInto(x);
}

void MontgomeryModulus::Square(Natural& x) {
    kernel_.square(x.Data(), m_.Width(), product_.data());
    ReduceInto(x);
}

void MontgomeryModulus::ReduceInto(Natural& x) {
    const std::size_t n = m_.Width();
    const Limb top = kernel_.clear_low_half(product_.data(), m_.Data(), n, constant_);
    // With one factor below m, the reduced value is below 2m, so one subtraction is enough.
    subtract_unless_less(product_.data() + n, top, m_.Data(), n, x.Data());
}

}  // namespace vexlo::limbs
