/*
 * Pins down how the bignum routines treat whole records: digits, count and sign, including digits
 * beyond the count. Expected records are built from GMP values with number() and compared by the
 * operator== that looks at the entire digit array, so a leftover digit fails a test as surely as a
 * wrong value. Later tests feed random operands, miscounted records and null outputs to the same
 * routines.
 */
#include <climits>

#include "tests/bignum/checks.h"

namespace vexlo::test {
namespace {

TEST(Number, HousekeepingLeavesTheCountAndSignItPromises) {
    EXPECT_EQ(changed_by(bn_init, dirty(), 5), number(0, 5));
    // Clearing zeroes the digits but keeps the full count of 272 and the sign, hence a negative
    // zero.
    EXPECT_EQ(changed_by(bn_clear, dirty()), negative(number(0, 272)));
    EXPECT_EQ(aliased_result_of(bn_copy, number(-7, 4)), number(-7));
    EXPECT_EQ(result_of(bn_copy, negative(number(0, 3))), negative_zero);

    // Digit 4 holds a 1 that the count of 2 hides. Growing to 5 would bring it into the value, so
    // bn_resize has to zero the digits it uncovers.
    const bn_number stale_top = number(two_to(128) + 7, 2);
    EXPECT_EQ(changed_by(bn_resize, stale_top, 5), number(7, 5));
    EXPECT_EQ(changed_by(bn_resize, number(-7, 5), 1), number(-7));
    // Digit 1 of 2^32 is nonzero, so shrinking to one digit would change the value.
    EXPECT_EQ(refusal_to_change(bn_resize, number(two_to(32)), 1), status::result_too_long);
    for (const auto routine : {bn_init, bn_resize, bn_random_digits}) {
        EXPECT_EQ(refusal_to_change(routine, number(7), 273), status::result_too_long);
    }

    bn_number other = number(7, 3);
    EXPECT_EQ(changed_by(bn_swap, dirty(), &other), number(7, 3));
    EXPECT_EQ(other, dirty());
}

TEST(Number, SetInt64WritesOnlyWhatAFreshRecordLacks) {
    for (const long v : {0L, 1L, -1L, 0xFFFFFFFFL, -0x100000000L, LONG_MAX, LONG_MIN}) {
        EXPECT_EQ(changed_by(bn_set_int64, number(0, 2), v), number(v, 2));
    }
    // Only the low digit is written here: {0, 1} with sign 1 becomes {5, 1}, and the positive 5
    // does not reset the sign. Setting 0 writes nothing at all.
    EXPECT_EQ(changed_by(bn_set_int64, number(-two_to(32)), 5), number(-two_to(32) - 5));
    EXPECT_EQ(changed_by(bn_set_int64, dirty(), 0), dirty());
}

TEST(Number, RandomDigitsFillExactlyTheCount) {
    mpz_class bits_seen;
    for (int i = 0; i < 64; ++i) {
        const bn_number x = changed_by(bn_random_digits, dirty(), 3);
        ASSERT_EQ(x, number(abs(value_of(x)), 3));
        bits_seen |= value_of(x);
    }
    // A given bit stays clear through all 64 draws with a chance of 2^-64, so a gap means a digit
    // that is not filled.
    EXPECT_EQ(bits_seen, two_to(96) - 1);
    EXPECT_EQ(changed_by(bn_random_digits, dirty(), 0), number(0));
    EXPECT_GT(bn_count_digits(changed_by(bn_random_digits, dirty(), 272)), 269);
}

TEST(Number, QuestionsAgreeWithGmpOnMagnitudes) {
    Operands operands;
    for (int round = 0; round < 2000 && !HasFailure(); ++round) {
        const mpz_class a = operands.UpTo(272);
        // Every fourth round compares equal values; the other even rounds use equal digit counts,
        // and odd rounds give b half as many.
        const mpz_class b =
            round % 4 == 0 ? a : operands.Exactly(number(a).count / (1 + round % 2));
        const bn_number x = negative(operands.Padded(a));
        const bn_number y = operands.Padded(b);
        const std::uint32_t bit = operands.Between(0, 32 * x.count + 64);
        SCOPED_TRACE(testing::Message() << x << " and " << y);

        EXPECT_EQ(bn_count_digits(x), number(a).count);
        // mpz_sizeinbase returns 1 for zero, where bn_bit_length returns 0.
        EXPECT_EQ(bn_bit_length(x), a == 0 ? 0 : mpz_sizeinbase(a.get_mpz_t(), 2));
        EXPECT_EQ(bn_bit_capacity(x), 32 * x.count);
        EXPECT_EQ(bn_test_bit(x, bit), mpz_tstbit(a.get_mpz_t(), bit));
        EXPECT_EQ(bn_is_zero(x), a == 0);
        EXPECT_EQ(bn_is_one(x), a == 1);
        EXPECT_EQ(bn_is_equal(x, y), a == b);
        EXPECT_EQ(bn_compare_abs(x, y), sgn(a - b));
    }
}

TEST(Number, OnlyCountedDigitsInsideTheRecordAreRead) {
    const bn_number stale_top = number(two_to(32) + 7, 1);
    EXPECT_FALSE(bn_test_bit(stale_top, 32));
    EXPECT_EQ(result_of(bn_add, stale_top, number(two_to(64))), number(two_to(64) + 7));

    // The count claims far more digits than the 272 in the record, so reading must stop at the
    // record's end. Bit 272 * 32 is the first one outside.
    const bn_number overcounted = number(7, UINT32_MAX);
    EXPECT_FALSE(bn_test_bit(overcounted, 272 * 32));
    EXPECT_EQ(result_of(bn_mul, overcounted, overcounted), number(49));
    EXPECT_EQ(changed_by(bn_clear_bit, overcounted, 272 * 32), overcounted);
    EXPECT_EQ(refusal_to_change(bn_set_bit, overcounted, 272 * 32), status::result_too_long);
    // 3^7 = 2187, which leaves 7 modulo 10.
    EXPECT_EQ(result_of(bn_mod_exp_ct, number(3), overcounted, number(10)), number(7));
    std::uint32_t remainder = 0;
    EXPECT_EQ(bn_mod_u32(overcounted, 5, &remainder), status::ok);
    EXPECT_EQ(remainder, 2);
}

TEST(Number, NullOutputsAreRefused) {
    const bn_number x = number(7);
    bn_number out;
    for (const crypto_status code :
         {bn_init(nullptr, 1), bn_increment(nullptr), bn_set_bit(nullptr, 1), bn_mul(x, x, nullptr),
          bn_divmod(x, x, &out, nullptr), bn_mod_u32(x, 3, nullptr),
          bn_ext_euclid(x, x, &out, nullptr, nullptr), bn_mod_exp(x, number(0), x, nullptr),
          bn_to_bytes(x, nullptr), bn_to_octets(x, nullptr)}) {
        EXPECT_EQ(code, status::null_pointer);
    }
}

}  // namespace
}  // namespace vexlo::test
