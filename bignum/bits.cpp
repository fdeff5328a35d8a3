/*
 * Shifts a magnitude or changes single bits of it. A shift loads the record into a `Natural`,
 * shifts that and writes it back with `update`; the digit and bit versions differ only in the
 * distance they pass. Single bits are changed in the record itself, after `widen` has seen to the
 * count.
 */
#include "bignum/bits.h"

#include "bignum/limbs/records.h"

namespace vexlo {

using namespace limbs;

namespace {

// Distances are 64 bits wide, so that 32 times a digit count cannot wrap.

crypto_status shift_left(bn_number* x, std::uint64_t bits) {
    if (!x) return status::null_pointer;
    if (bn_is_zero(*x)) return widen(x, static_cast<std::uint32_t>(bits / bn_digit_bits));
    // This also keeps the shifted `Natural` within its capacity, which `operator<<` does not
    // check. A number of 8,700 bits can move by 4 but not by 5.
    if (bn_bit_length(*x) + bits > bn_max_digits * bn_digit_bits) return status::result_too_long;
    return update(load(*x) << bits, x);
}

crypto_status shift_right(bn_number* x, std::uint64_t bits) {
    if (!x) return status::null_pointer;
    return update(load(*x) >> bits, x);
}

}  // namespace

crypto_status bn_shift_left_digits(bn_number* x, std::uint32_t n) {
    return shift_left(x, std::uint64_t{n} * bn_digit_bits);
}

crypto_status bn_shift_left_bits(bn_number* x, std::uint32_t k) {
    return shift_left(x, k);
}

crypto_status bn_shift_right_digits(bn_number* x, std::uint32_t n) {
    return shift_right(x, std::uint64_t{n} * bn_digit_bits);
}

crypto_status bn_shift_right_bits(bn_number* x, std::uint32_t k) {
    return shift_right(x, k);
}

crypto_status bn_shift_right_one(bn_number* x) {
    return shift_right(x, 1);
}

crypto_status bn_set_bit(bn_number* x, std::uint32_t i) {
    if (const crypto_status failure = widen(x, i / bn_digit_bits + 1)) return failure;
    x->digits[i / bn_digit_bits] |= 1U << i % bn_digit_bits;
    return status::ok;
}

crypto_status bn_clear_bit(bn_number* x, std::uint32_t i) {
    if (const crypto_status failure = widen(x, i / bn_digit_bits)) return failure;
    // With i = 40 and a count of 1, the bit would lie in digit 1, above the count, so there is
    // nothing to clear.
    if (i < bn_bit_capacity(*x)) x->digits[i / bn_digit_bits] &= ~(1U << i % bn_digit_bits);
    return status::ok;
}

crypto_status bn_mod_pow2(const bn_number& x, std::uint32_t k, bn_number* out) {
    if (!out) return status::null_pointer;
    // Passing the sign that `out` already has keeps it unchanged.
    return store(load(x).LowBits(k), out, out->sign != 0);
}

}  // namespace vexlo
