/*
 * Keeps the fixed-size number records: sets them up, copies, resizes and compares them, and fills
 * them with random digits. Sizes and comparisons rest on `bn_count_digits`, which limits the count
 * to 272 and skips leading zeros, so records with different counts can be equal.
 */
#include "bignum/number.h"

#include <algorithm>
#include <array>
#include <bit>

#include "bignum/limbs/records.h"
#include "bignum/octets.h"
#include "crypto/base/random.h"
#include "crypto/base/wipe.h"

namespace vexlo {

using limbs::counted_digits;

crypto_status bn_init(bn_number* x, std::uint32_t n) {
    if (!x) return status::null_pointer;
    if (n > bn_max_digits) return status::result_too_long;
    *x = {.count = n};
    return status::ok;
}

crypto_status bn_clear(bn_number* x) {
    if (!x) return status::null_pointer;
    // Covers all 272 digits, whatever the count says.
    wipe(x->digits, sizeof x->digits);
    return status::ok;
}

crypto_status bn_copy(const bn_number& x, bn_number* dst) {
    if (!dst) return status::null_pointer;
    *dst = x;
    dst->count = bn_count_digits(x);
    return status::ok;
}

crypto_status bn_resize(bn_number* x, std::uint32_t n) {
    if (!x) return status::null_pointer;
    if (n > bn_max_digits || n < bn_count_digits(*x)) return status::result_too_long;
    // Clears the digits that become counted, or leftovers there would change the value. A count
    // above 272 skips this, since `n` is at most 272.
    if (n > x->count) std::fill(x->digits + x->count, x->digits + n, 0);
    x->count = n;
    return status::ok;
}

crypto_status bn_swap(bn_number* x, bn_number* y) {
    if (!x || !y) return status::null_pointer;
    // The numbers may be secret, so the temporary copy is a `Wiped` one too.
    const Wiped<bn_number> former_x = *x;
    *x = *y;
    *y = former_x;
    return status::ok;
}

crypto_status bn_set_int64(bn_number* x, std::int64_t v) {
    if (!x) return status::null_pointer;
    // For -5 this writes 5 to digit 0 and leaves digit 1 alone; for 2^32 it writes 0 and then 1.
    // Zero writes nothing.
    std::uint64_t rest = limbs::magnitude(v);
    for (std::uint32_t* digit = x->digits; rest != 0; rest >>= bn_digit_bits) {
        *digit++ = static_cast<std::uint32_t>(rest);
    }
    if (v < 0) x->sign = 1;
    return status::ok;
}

crypto_status bn_random_digits(bn_number* x, std::uint32_t n) {
    // Also bounds `n`, so that `length` below is at most 1,088 and fits the buffer. The zero it
    // makes is what remains if the read fails.
    if (const crypto_status failure = bn_init(x, n)) return failure;
    Wiped<std::array<std::uint8_t, sizeof x->digits>> bytes;
    const std::uint32_t length = n * sizeof x->digits[0];
    if (const crypto_status failure = rand_read_dev_random(length, bytes.data())) return failure;
    return bn_from_bytes(bytes.data(), x->digits, length);
}

std::uint32_t bn_count_digits(const bn_number& x) {
    std::uint32_t count = counted_digits(x);
    while (count > 0 && x.digits[count - 1] == 0) --count;
    return count;
}

std::uint32_t bn_bit_length(const bn_number& x) {
    const std::uint32_t count = bn_count_digits(x);
    // Digits 0 and 5 give 2 * 32 - 29 = 35. Zero is split off because `count - 1` would wrap.
    return count == 0 ? 0 : count * bn_digit_bits - std::countl_zero(x.digits[count - 1]);
}

std::uint32_t bn_bit_capacity(const bn_number& x) {
    return counted_digits(x) * bn_digit_bits;
}

bool bn_test_bit(const bn_number& x, std::uint32_t i) {
    // The range test must come first, as it keeps the index inside the array. Bit 35 is bit 3 of
    // digit 1.
    return i < bn_bit_capacity(x) && (x.digits[i / bn_digit_bits] >> i % bn_digit_bits & 1);
}

bool bn_is_zero(const bn_number& x) {
    return bn_count_digits(x) == 0;
}

bool bn_is_one(const bn_number& x) {
    return bn_count_digits(x) <= 1 && x.digits[0] == 1;
}

bool bn_is_equal(const bn_number& a, const bn_number& b) {
    return bn_compare_abs(a, b) == 0;
}

int bn_compare_abs(const bn_number& a, const bn_number& b) {
    const std::uint32_t a_count = bn_count_digits(a);
    const std::uint32_t b_count = bn_count_digits(b);
    // Trimmed counts differ only if the magnitudes do. With equal counts the highest differing
    // digit decides, and the loop stops there, so the time depends on the values.
    if (a_count != b_count) return a_count < b_count ? -1 : 1;
    for (std::uint32_t i = a_count; i-- > 0;) {
        if (a.digits[i] != b.digits[i]) return a.digits[i] < b.digits[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace vexlo
