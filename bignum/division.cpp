/*
 * Divides records by a record or by a single word. The record routines divide `Natural` magnitudes
 * and settle the signs afterwards; the word routine folds the digits straight from the record.
 */
#include "bignum/division.h"

#include "bignum/limbs/long_division.h"
#include "bignum/limbs/records.h"

namespace vexlo {

using namespace limbs;

crypto_status bn_divmod(const bn_number& a, const bn_number& b, bn_number* q, bn_number* r) {
    if (!q || !r) return status::null_pointer;
    if (bn_is_zero(b)) return status::division_by_zero;
    if (bn_compare_abs(a, b) < 0) {
        // The copy comes first, because `q` may be the record of a.
        bn_copy(a, r);
        return bn_clear(q);
    }
    // Read before the stores, since `r` may be the record of a or b.
    const bool signs_differ = a.sign != b.sign;
    const auto [quotient, remainder] = divide(load(a), load(b));
    store(remainder, r, a.sign != 0 || remainder.IsZero());
    return store(quotient, q, signs_differ);
}

crypto_status bn_mod(const bn_number& a, const bn_number& b, bn_number* out) {
    if (bn_is_zero(b)) return status::division_by_zero;
    const Natural modulus = load(b);
    const Natural remainder = load(a) % modulus;
    if (a.sign == 0) return store(remainder, out, remainder.IsZero() && !bn_is_zero(a));
    // For -7 mod 3, the remainder 1 becomes 3 - 1 = 2. A zero is kept, because subtracting it
    // would give the modulus itself.
    return store(remainder.IsZero() ? remainder : modulus - remainder, out);
}

crypto_status bn_mod_u32(const bn_number& x, std::uint32_t d, std::uint32_t* r) {
    if (!r) return status::null_pointer;
    if (d == 0) return status::division_by_zero;

    // From the top down, each limb pushes the sum up by 2^64. Weighting its two halves with their
    // powers of 2^64 mod d keeps it below 2^97 with no division inside the loop.
    const Limb low_weight = (Limb{0} - d) % d;
    // Both weights are below 2^32, so their product fits a limb. For d = 10 both are 6.
    const Limb high_weight = low_weight * low_weight % d;
    const std::uint32_t count = counted_digits(x);
    // An odd count leaves half a limb on top: of 5 digits, digit 4 starts the sum, and limbs 1 and
    // 0 follow.
    Wide sum = count % 2 != 0 ? x.digits[count - 1] : 0;
    for (std::size_t i = count / 2; i-- > 0;) {
        sum = Wide{high(sum)} * high_weight + Wide{low(sum)} * low_weight + limb_at(x, i);
    }
    *r = static_cast<std::uint32_t>(sum % d);
    return status::ok;
}

}  // namespace vexlo
