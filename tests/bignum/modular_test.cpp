/*
 * Checks Barrett reduction, Montgomery products and the modular powers built for them against GMP.
 * The Modular tests run under each kernel of row_kernels and walk through the lengths of modulus
 * before turning to short random ones. The plain tests pin what random numbers seldom reach: early
 * answers, aliased outputs, length limits and refusals.
 */
#include "tests/bignum/checks.h"

namespace vexlo::test {
namespace {

// bn_mod_exp and bn_mod_exp_ct are not listed, because they treat a zero modulus differently when
// the exponent is 0.
const auto every_method = {bn_mod_exp_mont, bn_mod_exp_mont_ct, bn_mod_exp_barrett,
                           bn_mod_exp_barrett_ct};

// An exponent of -1 yields the inverse, which the Montgomery test uses; x must then be coprime to
// m.
mpz_class power_of(const mpz_class& x, const mpz_class& e, const mpz_class& m) {
    mpz_class power;
    mpz_powm(power.get_mpz_t(), x.get_mpz_t(), e.get_mpz_t(), m.get_mpz_t());
    return power;
}

class Modular : public KernelTest {
protected:
    // GoogleTest builds a new fixture for each test, so each kernel sees the same sequence of
    // numbers.
    Operands operands;
};
INSTANTIATE_TEST_SUITE_P(, Modular, row_kernels, KernelTest::Name);

TEST_P(Modular, BarrettIsExactUpToTwoKPlusOneDigits) {
    for (int round = 0; round < 600 && !HasFailure(); ++round) {
        // The first 134 rounds take each length once, up to the longest modulus the reduction
        // accepts.
        const std::uint32_t k = round <= 133 ? round + 1 : operands.Between(1, 5);
        // Every fifth modulus is at or just above the smallest of k digits, where the constant is
        // longest: for 2^(32(k - 1)) it is 2^(32(k + 1)), which has k + 2 digits.
        const mpz_class m = round % 5 == 0 ? two_to(32 * k - 32) + round % 3 : operands.Exactly(k);
        const bn_number modulus = operands.Padded(m);
        const bn_number mu = aliased_result_of(bn_barrett_mu, modulus);
        ASSERT_EQ(mu, number(two_to(64 * k) / m)) << modulus;

        // The first value of 2k + 2 digits. The cases below come right up to it, and it must
        // itself be refused.
        const mpz_class limit = two_to(32 * (2 * k + 1));
        const mpz_class cases[] = {limit - 1, limit - 1 - operands.UpTo(2 * k),
                                   operands.Exactly(2 * k + 1), operands.UpTo(2 * k),
                                   m * operands.UpTo(k + 1)};
        for (const mpz_class& x : cases) {
            EXPECT_EQ(result_of(bn_barrett_reduce, operands.Padded(x), modulus, mu),
                      x != 0 && x % m == 0 ? negative_zero : number(x % m))
                << x << " mod " << m;
        }
        EXPECT_EQ(refusal_of(bn_barrett_reduce, number(limit), modulus, mu),
                  status::barrett_operand_too_long);
    }
}

TEST(Barrett, RefusesWhatItCannotReduce) {
    const bn_number x = number(1000), m = number(7);
    const mpz_class mu = two_to(64) / 7;
    EXPECT_EQ(aliased_result_of(bn_barrett_reduce, x, m, number(mu)), number(6));
    // A constant that is off by one in either direction must be noticed, not lead to a wrong
    // remainder.
    for (const bn_number& wrong : {number(0), number(mu - 1), number(mu + 1), dirty()}) {
        EXPECT_EQ(refusal_of(bn_barrett_reduce, x, m, wrong), status::wrong_barrett_constant);
    }
    EXPECT_EQ(refusal_of(bn_barrett_mu, number(0, 2)), status::division_by_zero);
    // A zero modulus is reported here as an operand too long, whereas bn_barrett_mu calls it a
    // division by zero.
    EXPECT_EQ(refusal_of(bn_barrett_reduce, number(0), number(0), number(mu)),
              status::barrett_operand_too_long);

    // The constant exists for one digit more than the reduction takes.
    const bn_number long_m = number(two_to(32 * 134));
    // With k = 135 the dividend 2^(64k) is 2^8640 and fits the record; with k = 136 it would be
    // 2^8704, one more than the greatest record.
    const bn_number long_mu = result_of(bn_barrett_mu, long_m);
    EXPECT_EQ(long_mu, number(two_to(32 * 136)));
    EXPECT_EQ(refusal_of(bn_barrett_reduce, long_m, long_m, long_mu), status::modulus_too_long);
    EXPECT_EQ(refusal_of(bn_barrett_mu, number(two_to(32 * 135))), status::modulus_too_long);
}

TEST_P(Modular, MontgomeryProductsAgreeWithGmp) {
    for (int round = 0; round < 800 && !HasFailure(); ++round) {
        const std::uint32_t k = round < 269 ? round + 1 : operands.Between(1, 5);
        const mpz_class m = operands.Exactly(k) | 1;
        const mpz_class r = two_to(32 * k);
        const mpz_class x = operands.Exactly(operands.Between(k - 1, k + 2));
        // At k = 269, the longest modulus, y can fill the record with 272 digits.
        const mpz_class y = operands.Exactly(operands.Between(k - 1, k + 3));
        // The high half of the constant is noise.
        const std::uint64_t mprime = power_of(-m, -1, two_to(32)).get_ui() + (7ULL << 32);
        const auto product = [&](const auto& a, const auto& b, const auto& modulus, auto* out) {
            return bn_mont_mul(a, b, modulus, mprime, out);
        };
        SCOPED_TRACE(testing::Message() << x << " by " << y << " mod " << m);

        // Only the low k digits of x count, so for k = 1 an x of 2^32 + 3 acts as 3, while y is
        // used whole. The sign of x is ignored.
        const mpz_class expected = x % r * y * power_of(r, -1, m) % m;
        // With y below m the sum before the last step is below 2m, so one subtraction makes the
        // result exact.
        EXPECT_EQ(aliased_result_of(product, operands.Padded(-x), operands.Padded(y % m),
                                    operands.Padded(m)),
                  number(expected));
        // A longer y breaks that bound, so the result need only be congruent to the expected one.
        EXPECT_EQ(value_of(result_of(product, number(x), number(y), number(m))) % m, expected);
    }
}

TEST(Montgomery, ProductsAtTheEdges) {
    // For the modulus 15 the constant is 286331153, and the multiplier comes out as 2^32 - 1. Then
    // 15 + (2^32 - 1) * 15 = 15 * 2^32, which leaves exactly 15 after the division by 2^32.
    const bn_number x = number(3), y = number(5);
    // The sum equals the modulus, and is subtracted too.
    EXPECT_EQ(result_of(bn_mont_mul, x, y, number(15), UINT32_MAX / 15), number(0));
    // A modulus of zero gives zero here and is not refused.
    EXPECT_EQ(result_of(bn_mont_mul, x, y, number(0, 2), 1), number(0));
    // The modulus is odd and its constant is right, so its 270 digits are the only reason to
    // refuse it.
    EXPECT_EQ(refusal_of(bn_mont_mul, x, y, number(two_to(32 * 269) + 1), UINT32_MAX),
              status::modulus_too_long);
}

TEST_P(Modular, PowersAgreeWithGmpForEveryLengthOfModulus) {
    for (std::uint32_t round = 0; round < 400 && !HasFailure(); ++round) {
        const bool short_modulus = round >= 134;
        const std::uint32_t k = short_modulus ? operands.Between(1, 6) : round + 1;
        // Setting the two low bits keeps odd - 1 at 2 or more, so the even modulus below is
        // neither 0 nor 1.
        const mpz_class odd = operands.Exactly(k) | 3;
        // Every ninth base equals the odd modulus, so its power is 0 there and 1 modulo odd - 1.
        // Every third round, unless it is such a ninth, the base is a digit longer than the
        // modulus.
        const mpz_class x = round % 9 == 0 ? odd : operands.Exactly(k + round % 3 / 2) | 2;
        // At least 2, so that no exponent gets an early answer.
        const mpz_class e = (short_modulus ? operands.UpTo(4) : operands.Between(0, 63)) | 2;
        for (const mpz_class& m : {odd, mpz_class(odd - 1)}) {
            for (const auto power : {bn_mod_exp, bn_mod_exp_ct}) {
                EXPECT_EQ(result_of(power, operands.Padded(x), number(e, number(e).count + k % 2),
                                    operands.Padded(m)),
                          number(power_of(x, e, m)))
                    << x << " to " << e << " mod " << m;
            }
        }
    }
}

TEST_P(Modular, FullLengthExponentsAgreeWithGmp) {
    for (const auto& [k, exponent_digits] : {std::pair(64, 64), std::pair(3, 272)}) {
        const mpz_class x = operands.Exactly(k);
        const mpz_class e = operands.Exactly(exponent_digits);
        // Odd, because the Montgomery methods refuse an even modulus.
        const mpz_class m = operands.Exactly(k) | 1;
        for (const auto power : every_method) {
            EXPECT_EQ(result_of(power, number(x), number(e), number(m)), number(power_of(x, e, m)));
        }
    }
}

TEST(Power, EarlyAnswersAreWrittenAsDigitsOnly) {
    const struct {
        int x, e, m, answer;
    } cases[] = {{5, 0, 7, 1}, {0, 0, 0, 1}, {5, 0, 1, 1},
                 {0, 3, 7, 0}, {1, 3, 7, 1}, {1, 3, 1, 1}};
    // An exponent of 0, or a base of 0 or 1, is answered before the modulus matters, hence 1 even
    // modulo 0 or 1. Sign and count stay those of the dirty output, which is negative and has 272
    // digits.
    for (const auto power : every_method) {
        for (const auto& [x, e, m, answer] : cases) {
            EXPECT_EQ(result_of(power, number(x, 2), number(e, 2), number(m, 2)),
                      negative(number(answer, 272)))
                << x << " to " << e << " mod " << m;
        }
        // A count of 0 would make the answer read as zero.
        bn_number unprepared;
        EXPECT_EQ(power(number(5), number(0), number(7), &unprepared), status::ok);
        EXPECT_EQ(unprepared, number(1));
    }
    // For a modulus of 1, bn_mod_exp likewise sets only the digits, while bn_mod_exp_ct writes a
    // whole record.
    EXPECT_EQ(result_of(bn_mod_exp, number(5), number(3), number(1)), negative(number(0, 272)));
    EXPECT_EQ(result_of(bn_mod_exp_ct, number(5), number(3), number(1)), number(0));
}

TEST(Power, TheOutputMayBeAnyOperand) {
    for (const auto power : every_method) {
        EXPECT_EQ(aliased_result_of(power, number(4), number(13), number(497)), number(445));
        EXPECT_EQ(aliased_result_of(power, number(500), number(1), number(497)), number(3));
        // 994 is twice 497, and the zero left by reducing it is negative.
        EXPECT_EQ(aliased_result_of(power, number(994), number(1), number(497)), negative_zero);
    }
}

TEST(Power, ALongBaseIsReducedFirstOrRefusedByBarrett) {
    // One Barrett reduction takes at most 2k + 1 = 5 digits, hence the limit between 5 and 6 for
    // an exponent of 1. With larger exponents the outcome depends on the method, the length and
    // the exponent together, so a change in the order of reductions shows up here.
    const mpz_class m = two_to(40) + 15;  // k = 2
    const struct {
        decltype(&bn_mod_exp) power;
        std::uint32_t base_digits;
        int e;
        bool refused;
    } cases[] = {
        {bn_mod_exp_mont, 272, 1, false},     {bn_mod_exp_mont, 272, 6, false},
        {bn_mod_exp_mont_ct, 5, 1, false},    {bn_mod_exp_mont_ct, 6, 1, true},
        {bn_mod_exp_mont_ct, 272, 6, false},  {bn_mod_exp_barrett_ct, 6, 1, true},
        {bn_mod_exp_barrett_ct, 9, 6, false}, {bn_mod_exp_barrett, 6, 1, true},
        {bn_mod_exp_barrett, 3, 6, false},    {bn_mod_exp_barrett, 4, 6, true},
        {bn_mod_exp_barrett, 136, 6, true},   {bn_mod_exp_barrett, 137, 6, false},
        {bn_mod_exp_barrett, 4, 7, false},
    };
    Operands operands;
    for (const auto& [power, base_digits, e, refused] : cases) {
        const mpz_class x = operands.Exactly(base_digits);
        SCOPED_TRACE(testing::Message() << base_digits << " digits to " << e);
        if (refused) {
            // The Montgomery ladder is expected to report the Barrett status too.
            EXPECT_EQ(refusal_of(power, number(x), number(e), number(m)),
                      status::barrett_operand_too_long);
        } else {
            EXPECT_EQ(result_of(power, number(x), number(e), number(m)), number(power_of(x, e, m)));
        }
    }
}

TEST(Power, RefusesAnUnfitModulus) {
    const bn_number x = number(2), e = number(3);
    for (const auto power : every_method) {
        EXPECT_EQ(refusal_of(power, x, e, number(0, 3)), status::zero_modulus);
        // Odd and 135 digits long, so length and not parity is what gets it refused.
        EXPECT_EQ(refusal_of(power, x, e, number(two_to(32 * 134) + 1)), status::modulus_too_long);
    }
    for (const auto entry : {bn_mod_exp, bn_mod_exp_ct}) {
        // The methods above answer an exponent of 0 without looking at the modulus; these two must
        // refuse a zero modulus even then.
        EXPECT_EQ(refusal_of(entry, x, number(0), number(0)), status::zero_modulus);
    }
    for (const auto power : {bn_mod_exp_mont, bn_mod_exp_mont_ct}) {
        EXPECT_EQ(refusal_of(power, x, e, number(10)), status::even_modulus);
    }
}

}  // namespace
}  // namespace vexlo::test
