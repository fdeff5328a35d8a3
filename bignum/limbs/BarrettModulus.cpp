#include "bignum/limbs/BarrettModulus.h"

#include "bignum/limbs/long_division.h"

namespace vexlo::limbs {

BarrettModulus::BarrettModulus(const Natural& m) : BarrettModulus(m, Natural()) {
    mu_ = divide(Scale(), m).quotient;
}

BarrettModulus::BarrettModulus(const Natural& m, const Natural& mu)
    : m_(m), k_((m.BitLength() + bn_digit_bits - 1) / bn_digit_bits), mu_(mu) {}

bool BarrettModulus::HasRightMu() const {
    if (mu_.Width() > m_.Width() + 1) return false;
    const Natural product = mu_ * m_;
    const Natural scale = Scale();
    return !(scale < product) && scale - product < m_;
}

Natural BarrettModulus::Reduce(const Natural& x) const {
    // An estimate of the quotient falls short by up to x / 2^(64k) + 2. So the first leaves less
    // than (2^32 + 3) m; the second, which costs little on so short a number, less than 3 m.
    Natural rest = SubtractEstimate(SubtractEstimate(x));
    Natural less = Natural::Zero(rest.Width());
    subtract_unless_less(rest.Data(), 0, m_.Data(), rest.Width(), less.Data());
    subtract_unless_less(less.Data(), 0, m_.Data(), rest.Width(), rest.Data());
    return rest.Resized(m_.Width());
}

Natural BarrettModulus::Scale() const {
    return Natural(1) << 2 * k_ * bn_digit_bits;
}

Natural BarrettModulus::SubtractEstimate(const Natural& x) const {
    const Natural quotient = (x >> (k_ - 1) * bn_digit_bits) * mu_ >> (k_ + 1) * bn_digit_bits;
    // The difference fits one limb more than m, so the limbs above that take no part.
    return x.Resized(m_.Width() + 1) - quotient * m_;
}

}  // namespace vexlo::limbs
