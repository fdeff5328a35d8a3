/*
 * Converts between the callers' digit records and `Natural` values, two digits to a limb. `update`
 * goes through `store`, and `widen` through `bn_resize`, so their limits come from there.
 */
#include "bignum/limbs/records.h"

namespace vexlo::limbs {

Natural load(const bn_number& x) {
    const std::uint32_t count = bn_count_digits(x);
    Natural value = Natural::Zero((count + 1) / 2);
    for (std::size_t i = 0; i < count / 2; ++i) value[i] = limb_at(x, i);
    // With 5 digits, limbs 0 and 1 are pairs and limb 2 is digit 4 alone; digit 5 is not counted
    // and must not leak in.
    if (count % 2 != 0) value[count / 2] = x.digits[count - 1];
    return value;
}

crypto_status store(const Natural& value, bn_number* out, bool negative) {
    constexpr std::size_t record_width = bn_max_digits / 2;
    if (!out) return status::null_pointer;
    // Comes before the first write, so a value that is too long leaves the record as it was.
    for (std::size_t i = record_width; i < value.Width(); ++i) {
        if (value[i] != 0) return status::result_too_long;
    }

    for (std::size_t i = 0; i < record_width; ++i) {
        out->digits[2 * i] = static_cast<std::uint32_t>(value[i]);
        out->digits[2 * i + 1] = static_cast<std::uint32_t>(value[i] >> bn_digit_bits);
    }
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < 2 * std::min(value.Width(), record_width); ++i) {
        // Keeps the last nonzero position without a branch: digits 7, 0, 9, 0 give 1, 1, 3, 3.
        count = ct::select(ct::is_zero(out->digits[i]), count, i + 1);
    }
    out->count = count;
    out->sign = negative;
    return status::ok;
}

crypto_status update(const Natural& value, bn_number* x) {
    // Read first, because `store` overwrites the count with the trimmed one.
    const std::uint32_t former_count = counted_digits(*x);
    if (const crypto_status failure = store(value, x, x->sign != 0)) return failure;
    x->count = std::max(x->count, former_count);
    return status::ok;
}

crypto_status widen(bn_number* x, std::uint32_t count) {
    if (!x) return status::null_pointer;
    return count > counted_digits(*x) ? bn_resize(x, count) : status::ok;
}

}  // namespace vexlo::limbs
