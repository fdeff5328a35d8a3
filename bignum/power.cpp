/*
 * Computes x^e mod m, with Montgomery arithmetic for an odd modulus and Barrett reduction for an
 * even one, since a Montgomery inverse exists only for odd m. Each of the four algorithms first
 * calls `settle_early`, whose answer or failure ends the call. What passes has e of at least 2 and
 * a nonzero m, and the loops and `load_base` rely on that. They then work on `Natural` values and
 * write `out` once, at the end.
 */
#include "bignum/power.h"

#include <optional>

#include "bignum/barrett.h"
#include "bignum/division.h"
#include "bignum/limbs/BarrettModulus.h"
#include "bignum/limbs/MontgomeryModulus.h"
#include "bignum/limbs/long_division.h"
#include "bignum/limbs/records.h"
#include "crypto/base/masks.h"

namespace vexlo {

using namespace limbs;

namespace {

using Reduction = crypto_status(const bn_number& x, const bn_number& m, bn_number* out);

// Gives Barrett reduction the signature of `Reduction`, working out `mu` anew for each call.
crypto_status reduce_by_barrett(const bn_number& x, const bn_number& m, bn_number* out) {
    Wiped<bn_number> mu;
    if (const crypto_status failure = bn_barrett_mu(m, &mu)) return failure;
    return bn_barrett_reduce(x, m, mu, out);
}

/// The outcome of a call that needs no multiplication, if this is one.
std::optional<crypto_status> settle_early(const bn_number& x, const bn_number& e,
                                          const bn_number& m, Reduction reduce, bn_number* out) {
    if (!out) return status::null_pointer;
    // Stands before the test of m, so e = 0 gives 1 even for a zero modulus.
    if (bn_is_zero(e)) return update(Natural(1), out);
    if (bn_is_zero(m)) return status::zero_modulus;
    // x is 0 or 1 here and e is not 0, so x^e is x itself.
    if (bn_bit_length(x) <= 1) return update(load(x), out);
    if (bn_count_digits(m) > bn_max_modulus_digits) return status::modulus_too_long;
    if (bn_is_one(e)) return reduce(x, m, out);
    return std::nullopt;
}

/// The base in the width of the modulus, with no more digits than that has.
Natural load_base(const bn_number& x, const bn_number& m) {
    const Natural modulus = load(m);
    const bool too_long = bn_count_digits(x) > bn_count_digits(m);
    // Only the digit counts are compared, so a base of equal length may stay above the modulus: 9
    // mod 7 is loaded as 9. The division needs a nonzero m, which `settle_early` ensures.
    return (too_long ? load(x) % modulus : load(x)).Resized(modulus.Width());
}

bool is_odd(const bn_number& x) {
    return bn_test_bit(x, 0);
}

/// Bit `i` of `x`, fetched so that no address depends on `i`.
Limb secret_bit(const bn_number& x, Limb i) {
    Limb digit = 0;
    for (Limb j = 0; j < counted_digits(x); ++j) {
        // The mask lets through just the digit wanted: for `i` = 70 that is digit 2, then bit 6 of
        // it. A position past the counted digits gives 0.
        digit |= x.digits[j] & ct::is_equal(j, i / bn_digit_bits);
    }
    return digit >> i % bn_digit_bits & 1;
}

/// The number of set bits. `std::popcount` may look them up in a table.
std::uint32_t weight(const bn_number& x) {
    std::uint32_t set_bits = 0;
    // Goes by the counted width, so the number of rounds does not show where the top bit is.
    for (std::uint32_t i = 0; i < bn_bit_capacity(x); ++i) {
        set_bits += x.digits[i / bn_digit_bits] >> i % bn_digit_bits & 1;
    }
    return set_bits;
}

}  // namespace

crypto_status bn_mod_exp(const bn_number& x, const bn_number& e, const bn_number& m,
                         bn_number* out) {
    // Needed here because zero passes for even, and the Barrett routine would answer 1 when e is
    // zero as well.
    if (bn_is_zero(m)) return status::zero_modulus;
    return is_odd(m) ? bn_mod_exp_mont(x, e, m, out) : bn_mod_exp_barrett(x, e, m, out);
}

crypto_status bn_mod_exp_ct(const bn_number& x, const bn_number& e, const bn_number& m,
                            bn_number* out) {
    if (bn_is_zero(m)) return status::zero_modulus;
    return is_odd(m) ? bn_mod_exp_mont_ct(x, e, m, out) : bn_mod_exp_barrett_ct(x, e, m, out);
}

crypto_status bn_mod_exp_mont(const bn_number& x, const bn_number& e, const bn_number& m,
                              bn_number* out) {
    // Tests whether there is an outcome, not whether it is a failure: a `status::ok` inside also
    // ends the call.
    if (const auto outcome = settle_early(x, e, m, bn_mod, out)) return *outcome;
    if (bn_is_one(m)) return bn_clear(out);
    if (!is_odd(m)) return status::even_modulus;

    MontgomeryModulus modulus(load(m));
    const Natural base = modulus.Enter(load_base(x, m));
    Natural power = base;
    // `power` starts as the base, which accounts for the top bit. For e = 13, binary 1101, it goes
    // x, x^3, x^6, x^13.
    for (std::uint32_t i = bn_bit_length(e) - 1; i-- > 0;) {
        modulus.Square(power);
        if (bn_test_bit(e, i)) modulus.Multiply(power, base);
    }
    return store(modulus.Leave(power), out);
}

crypto_status bn_mod_exp_mont_ct(const bn_number& x, const bn_number& e, const bn_number& m,
                                 bn_number* out) {
    if (const auto outcome = settle_early(x, e, m, reduce_by_barrett, out)) return *outcome;
    if (!is_odd(m)) return status::even_modulus;

    // With a for the bits of e read so far, the registers hold x^a and x^(a + 1).
    MontgomeryModulus modulus(load(m));
    const Natural exponent = load(e);
    Natural lower = modulus.Enter(load_base(x, m));
    // The top bit of e is set, so a starts at 1 and the registers at x and x^2.
    Natural upper = lower;
    modulus.Square(upper);
    for (std::uint32_t i = bn_bit_length(e) - 1; i-- > 0;) {
        const Limb bit = ct::from_bit(exponent[i / limb_bits] >> i % limb_bits);
        swap_if(bit, lower, upper);
        // Needs the old `lower`, so it comes before the squaring. A 0 bit turns a into 2a; for a 1
        // bit the swaps exchange the roles, which gives 2a + 1. For e = 6, `lower` goes x, x^3,
        // x^6.
        modulus.Multiply(upper, lower);
        modulus.Square(lower);
        swap_if(bit, lower, upper);
    }
    return store(modulus.Leave(lower), out);
}

crypto_status bn_mod_exp_barrett(const bn_number& x, const bn_number& e, const bn_number& m,
                                 bn_number* out) {
    if (const auto outcome = settle_early(x, e, m, reduce_by_barrett, out)) return *outcome;
    const std::uint32_t digits = bn_count_digits(x);
    // Judges x by its own length, before `load_base` shortens it. With a modulus of 4 digits and
    // an even e, 6 digits are refused and 5 are not.
    if (!is_odd(e) && digits >= bn_count_digits(m) + 2 && 2 * digits <= bn_max_digits) {
        return status::barrett_operand_too_long;
    }

    const BarrettModulus modulus(load(m));
    Natural square = load_base(x, m);
    Natural power(1);
    for (std::uint32_t i = 0, length = bn_bit_length(e); i < length; ++i) {
        // `square` is congruent to x^(2^i) here. For e = 10 the bits 1 and 3 multiply x^2 and x^8
        // together.
        if (bn_test_bit(e, i)) power = modulus.Reduce(power * square);
        square = modulus.Reduce(square * square);
    }
    return store(power, out);
}

crypto_status bn_mod_exp_barrett_ct(const bn_number& x, const bn_number& e, const bn_number& m,
                                    bn_number* out) {
    if (const auto outcome = settle_early(x, e, m, reduce_by_barrett, out)) return *outcome;

    const BarrettModulus modulus(load(m));
    const Natural base = load_base(x, m);
    // Given the width of the base, so that the two can trade places in `swap_if`.
    Natural power = Natural(1).Resized(base.Width());
    // A set bit holds the position for a second pass, which multiplies by the base.
    Limb position = bn_bit_capacity(e) - 1;
    Limb second_pass = 0;
    // Leading zero bits only square the 1. With one counted digit, e = 5 takes 32 + 2 passes, the
    // last five giving x, x^2, x^4, x^5 after a square of 1.
    for (std::uint32_t passes = bn_bit_capacity(e) + weight(e); passes > 0; --passes) {
        Natural factor = power;
        Natural other = base;
        // Swaps copies, so `base` and `power` keep their values whichever factor is chosen.
        swap_if(ct::from_bit(second_pass), factor, other);
        power = modulus.Reduce(power * factor);
        second_pass ^= secret_bit(e, position);
        // Stays put when a second pass is due and steps down otherwise. The step below position 0
        // comes in the last pass, so the wrapped value is not used.
        position -= 1 - second_pass;
    }
    return store(power, out);
}

}  // namespace vexlo
