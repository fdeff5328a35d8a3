/*
 * Signed and magnitude-only arithmetic on numbers stored as a sign and a magnitude. Operands are
 * loaded as naturals, worked on without a sign, and stored with the sign decided separately.
 * Conditions that a natural cannot express, such as a difference below zero, are tested first and
 * returned as a status.
 */
#include "bignum/arithmetic.h"

#include "bignum/limbs/records.h"

namespace vexlo {

using namespace limbs;

namespace {

/// Adds to `a` the magnitude of `b` under the given sign.
crypto_status add_signed(const bn_number& a, const bn_number& b, bool b_negative, bn_number* out) {
    // Equal signs add the magnitudes; otherwise the smaller is taken from the larger, whose sign
    // wins. So 3 + (-5) has distance 2 and takes the sign of b, giving -2. Equal magnitudes also
    // take the sign of b.
    const bool a_negative = a.sign != 0;
    if (a_negative == b_negative) return store(load(a) + load(b), out, a_negative);
    const bool negative = bn_compare_abs(a, b) > 0 ? a_negative : b_negative;
    return store(distance(load(a), load(b)), out, negative);
}

// Only the magnitude moves, so a step of 1 turns -5 into -6, not -4.
crypto_status step_up(bn_number* x, Limb step) {
    if (!x) return status::null_pointer;
    return update(load(*x) + Natural(step), x);
}

}  // namespace

crypto_status bn_add_abs(const bn_number& a, const bn_number& b, bn_number* out) {
    // Copying keeps the sign: 0 and -7 give -7, while 1 and -7 give 8.
    if (bn_is_zero(a)) return bn_copy(b, out);
    if (bn_is_zero(b)) return bn_copy(a, out);
    return store(load(a) + load(b), out);
}

crypto_status bn_sub_abs(const bn_number& a, const bn_number& b, bn_number* out) {
    if (bn_compare_abs(a, b) < 0) return status::negative_difference;
    return store(load(a) - load(b), out);
}

crypto_status bn_add(const bn_number& a, const bn_number& b, bn_number* out) {
    return add_signed(a, b, b.sign != 0, out);
}

crypto_status bn_sub(const bn_number& a, const bn_number& b, bn_number* out) {
    // Subtracting is adding b with its sign turned over.
    return add_signed(a, b, b.sign == 0, out);
}

crypto_status bn_mul(const bn_number& a, const bn_number& b, bn_number* out) {
    const Natural x = load(a);
    const Natural y = load(b);
    // Tested before multiplying, as a product can be as wide as both operands together.
    if (x.Width() + y.Width() > Natural::capacity) return status::result_too_long;
    return store(x * y, out, a.sign != b.sign);
}

crypto_status bn_mul_digit(const bn_number& a, std::uint32_t d, bn_number* out) {
    return store(load(a) * Natural(d), out);
}

crypto_status bn_increment(bn_number* x) {
    return step_up(x, 1);
}

crypto_status bn_add_two(bn_number* x) {
    return step_up(x, 2);
}

crypto_status bn_decrement(bn_number* x) {
    if (!x) return status::null_pointer;
    if (bn_is_zero(*x)) return status::decrement_of_zero;
    return update(load(*x) - Natural(1), x);
}

crypto_status bn_sub_one(const bn_number& a, bn_number* out) {
    // A status that is not zero means failure, and then the decrement is not tried.
    if (const crypto_status failure = bn_copy(a, out)) return failure;
    return bn_decrement(out);
}

}  // namespace vexlo
