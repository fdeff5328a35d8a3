/*
 * Checks shifts, single-bit changes and reduction by a power of two against GMP, then at the end
 * of the record. The routines that work in place must keep the sign and never lower the count, so
 * the expected records are built from the count of the input as well as from the value.
 */
#include <algorithm>

#include "tests/bignum/checks.h"

namespace vexlo::test {
namespace {

TEST(Bits, AgreeWithGmpAndKeepTheSign) {
    Operands operands;
    for (int round = 0; round < 2000 && !HasFailure(); ++round) {
        const mpz_class a = operands.UpTo(272);
        const bn_number x = negative(operands.Padded(a));
        // Odd rounds keep k small, so that long operands also get left shifts that fit.
        const std::uint32_t k = operands.Between(0, round % 2 ? 130 : 8703);
        const std::uint32_t n = k / 32;
        SCOPED_TRACE(testing::Message() << x << " and " << k);
        // The values are magnitudes and the sign is put back afterwards, so -5 shifted right by
        // one is expected as -2, not -3.
        const auto in_place = [&](const mpz_class& value, std::uint32_t least_count = 0) {
            return negative(number(value, std::max({x.count, number(value).count, least_count})));
        };

        // The count reaches at least n even when the value does not need it: a zero without
        // digits, shifted by 70 bits, ends with a count of 2.
        if ((a << k) < record_limit) {
            EXPECT_EQ(changed_by(bn_shift_left_bits, x, k), in_place(a << k, n));
            EXPECT_EQ(changed_by(bn_shift_left_digits, x, n), in_place(a << 32 * n, n));
        } else {
            // Only the shift by bits is checked here, since the shift by 32 * n may be shorter and
            // still fit.
            EXPECT_EQ(refusal_to_change(bn_shift_left_bits, x, k), status::result_too_long);
        }
        EXPECT_EQ(changed_by(bn_shift_right_bits, x, k), in_place(a >> k));
        EXPECT_EQ(changed_by(bn_shift_right_digits, x, n), in_place(a >> 32 * n));
        EXPECT_EQ(changed_by(bn_shift_right_one, x), in_place(a >> 1));
        EXPECT_EQ(changed_by(bn_set_bit, x, k), in_place(a | two_to(k)));
        // Clearing bit 70 of a one-digit number changes no value but still raises the count to 2.
        EXPECT_EQ(changed_by(bn_clear_bit, x, k), in_place(a & ~two_to(k), n));
        // The sign is that of the dirty output.
        EXPECT_EQ(result_of(bn_mod_pow2, number(a), k), negative(number(a % two_to(k))));
    }
}

TEST(Bits, StopAtTheEndOfTheRecord) {
    const bn_number one = number(1);
    // Bit 8703 is the top bit of 272 digits.
    EXPECT_EQ(changed_by(bn_shift_left_bits, one, 8703), number(record_limit / 2));
    EXPECT_EQ(changed_by(bn_set_bit, number(0), 8703), number(record_limit / 2));
    // 2^27 digits are 2^32 bits, which is 0 in 32-bit arithmetic, so a limit tested on the bits
    // alone would let this shift through.
    constexpr std::uint32_t wraps_to_no_bits = 1U << 27;
    for (const crypto_status code : {refusal_to_change(bn_shift_left_bits, one, 8704),
                                     refusal_to_change(bn_shift_left_bits, one, UINT32_MAX),
                                     refusal_to_change(bn_shift_left_digits, one, 272),
                                     refusal_to_change(bn_shift_left_digits, one, wraps_to_no_bits),
                                     refusal_to_change(bn_shift_left_digits, number(0), 273),
                                     refusal_to_change(bn_set_bit, one, 8704),
                                     refusal_to_change(bn_clear_bit, one, UINT32_MAX)}) {
        EXPECT_EQ(code, status::result_too_long);
    }
    EXPECT_EQ(changed_by(bn_shift_right_digits, one, wraps_to_no_bits), number(0, 1));

    bn_number out;
    // No digit is cut off when more bits are asked for than the record holds. The sign comes from
    // the fresh output, so the negative dirty value arrives as its magnitude.
    EXPECT_EQ(bn_mod_pow2(dirty(), UINT32_MAX, &out), status::ok);
    EXPECT_EQ(out, number(-value_of(dirty())));
}

}  // namespace
}  // namespace vexlo::test
