/*
 * Compares addition, subtraction and multiplication with GMP on random operands, then pins
 * carries, counts and refusals with fixed values. Operands supplies the padded records, the
 * helpers of checks.h run each routine over dirty or aliased outputs, and GMP gives the expected
 * value. The random loops stop after the first failing round, whose operands the trace prints.
 */
#include "tests/bignum/checks.h"

namespace vexlo::test {
namespace {

/// The record of `value`, with the given sign should it be zero.
bn_number with_zero_sign(const mpz_class& value, bool sign) {
    return value == 0 && sign ? negative_zero : number(value);
}

TEST(Arithmetic, SumsAndDifferencesAgreeWithGmp) {
    Operands operands;
    for (int round = 0; round < 1500 && !HasFailure(); ++round) {
        // With 271 digits a carry still fits into the record of 272, so no sum here may be
        // refused.
        const mpz_class a = operands.SignedUpTo(271);
        // Two rounds in eight make a - b or a + b cancel, which random operands would hardly ever
        // do.
        const mpz_class b = round % 8 == 0 ? a : round % 8 == 1 ? -a : operands.SignedUpTo(271);
        const bn_number x = operands.Padded(a);
        const bn_number y = operands.Padded(b);
        SCOPED_TRACE(testing::Message() << x << " and " << y);

        // A zero result takes the sign with which b enters the sum: 5 + -5 and 5 - 5 give negative
        // zero, -5 + 5 gives plain zero.
        EXPECT_EQ(aliased_result_of(bn_add, x, y), with_zero_sign(a + b, b < 0));
        EXPECT_EQ(aliased_result_of(bn_sub, x, y), with_zero_sign(a - b, b >= 0));
        // A zero operand hands back the other one with its sign, so -3 and 0 give -3, while -3 and
        // 4 give 7.
        EXPECT_EQ(aliased_result_of(bn_add_abs, x, y),
                  a == 0 || b == 0 ? number(a + b) : number(abs(a) + abs(b)));
        if (abs(a) >= abs(b)) {
            EXPECT_EQ(aliased_result_of(bn_sub_abs, x, y), number(abs(a) - abs(b)));
        } else {
            EXPECT_EQ(refusal_of(bn_sub_abs, x, y), status::negative_difference);
        }
    }
}

class Products : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(, Products, row_kernels, KernelTest::Name);

TEST_P(Products, AgreeWithGmpOrAreRefusedAsTooLong) {
    Operands operands;
    for (int round = 0; round < 1500 && !HasFailure(); ++round) {
        const mpz_class a = operands.SignedUpTo(272);
        // Factors of 273 digits together have a product that fits only sometimes.
        const mpz_class b = round % 4 == 0 && a != 0 ? operands.Exactly(273 - number(a).count)
                                                     : operands.SignedUpTo(272);
        const bn_number x = operands.Padded(a);
        const bn_number y = operands.Padded(b);
        SCOPED_TRACE(testing::Message() << x << " and " << y);

        // Factors of 100 and 173 digits have a product of 272 digits, which fits, or of 273, which
        // must be refused.
        if (abs(a * b) < record_limit) {
            EXPECT_EQ(aliased_result_of(bn_mul, x, y), with_zero_sign(a * b, x.sign != y.sign));
        } else {
            EXPECT_EQ(refusal_of(bn_mul, x, y), status::result_too_long);
        }
        // The sign of x is ignored here: -3 times the digit 2 is expected as 6.
        if (abs(a) * y.digits[0] < record_limit) {
            EXPECT_EQ(result_of(bn_mul_digit, x, y.digits[0]), number(abs(a) * y.digits[0]));
        }
    }
}

TEST(Arithmetic, SmallStepsChangeTheMagnitudeAndNeverShrinkTheCount) {
    // The steps work on the magnitude, so incrementing -5 gives -6. The count may grow but not
    // shrink: 2^128 - 1 needs four digits and keeps the five of 2^128.
    const struct {
        decltype(&bn_increment) step;
        bn_number before;
        bn_number after;
    } cases[] = {
        {bn_increment, negative_zero, number(-1)},
        {bn_increment, number(-5, 3), number(-6, 3)},
        {bn_increment, number(two_to(32) - 1), number(two_to(32))},
        {bn_add_two, number(0), number(2)},
        {bn_add_two, number(two_to(64) - 1), number(two_to(64) + 1)},
        {bn_add_two, number(record_limit - 3), number(record_limit - 1)},
        {bn_decrement, number(two_to(128)), number(two_to(128) - 1, 5)},
        {bn_decrement, number(-1), negative(number(0, 1))},
    };
    for (const auto& [step, before, after] : cases) EXPECT_EQ(changed_by(step, before), after);

    // Unlike the steps in place, this one drops the padding: nine digits become the two that 2^32
    // needs, though the result would fit in one.
    EXPECT_EQ(aliased_result_of(bn_sub_one, number(-two_to(32), 9)), number(1 - two_to(32), 2));
}

TEST(Arithmetic, ZeroCannotBeDecremented) {
    EXPECT_EQ(refusal_to_change(bn_decrement, number(0, 3)), status::decrement_of_zero);
    bn_number out = dirty();
    // The step in place leaves its record alone, but this one writes zero over the output even as
    // it refuses, so refusal_of would not fit.
    EXPECT_EQ(bn_sub_one(number(0, 3), &out), status::decrement_of_zero);
    EXPECT_EQ(out, number(0));
}

TEST(Arithmetic, ACarryOutOfTheRecordIsRefused) {
    const bn_number greatest = number(record_limit - 1);
    // The greatest sum that still fits; the refusals below each go just past it.
    EXPECT_EQ(result_of(bn_add, number(record_limit - 2), number(1)), greatest);
    for (const crypto_status code :
         {refusal_of(bn_add_abs, greatest, number(1)), refusal_of(bn_add, greatest, number(1)),
          refusal_of(bn_sub, greatest, number(-1)), refusal_of(bn_mul_digit, greatest, 2),
          refusal_to_change(bn_increment, greatest),
          refusal_to_change(bn_add_two, number(record_limit - 2))}) {
        EXPECT_EQ(code, status::result_too_long);
    }
}

}  // namespace
}  // namespace vexlo::test
