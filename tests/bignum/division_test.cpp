/*
 * Checks division, remainders, greatest common divisors and modular inverses against GMP and
 * against fixed answers. check_division and check_gcd hold the rules for one pair of operands,
 * including the sign of a zero result, and the tests feed them random pairs and pairs chosen to
 * reach rare steps. Further tests pin refusals, cofactors and the variants for machine words.
 */
#include "tests/bignum/checks.h"

namespace vexlo::test {
namespace {

/// Against GMP, with the results written over the operands.
void check_division(const bn_number& x, const bn_number& y) {
    SCOPED_TRACE(testing::Message() << x << " by " << y);
    const mpz_class a = value_of(x);
    const mpz_class b = value_of(y);
    bn_number q = x;
    bn_number r = y;
    // Each output is also an operand, so the routine must finish reading x and y before it
    // overwrites them.
    ASSERT_EQ(bn_divmod(q, r, &q, &r), status::ok);
    // A dividend smaller than the divisor leaves the quotient's record as bn_clear would, and that
    // record held x.
    EXPECT_EQ(q, abs(a) < abs(b) ? changed_by(bn_clear, x) : number(a / b));
    // The remainder has the sign of the dividend, so -15 by 7 leaves -1. When a nonzero dividend
    // leaves nothing, as 14 by 7 does, the zero is negative.
    EXPECT_EQ(r, a != 0 && a % b == 0 ? negative_zero : number(a % b));

    // Lifts the remainder into 0 to |b| - 1 for either sign of b: -15 by 7 gives (-1 + 7) % 7 = 6.
    const mpz_class residue = (a % b + abs(b)) % b;
    EXPECT_EQ(aliased_result_of(bn_mod, x, y),
              a > 0 && residue == 0 ? negative_zero : number(residue));
}

TEST(Division, AgreesWithGmp) {
    Operands operands;
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        // Divisors of up to 136 digits leave room for long quotients, and let b times another such
        // number fit the record as an exact multiple.
        const mpz_class b = operands.SignedUpTo(round % 8 == 1 ? 272 : 136);
        const mpz_class a =
            round % 8 == 0 ? b * operands.SignedUpTo(136) : operands.SignedUpTo(272);
        if (b != 0) check_division(operands.Padded(a), operands.Padded(b));
    }
}

TEST(Division, TakesItsRareSteps) {
    // For digits of 32 bits, and for the limbs of 64 that do the work.
    for (const unsigned bits : {32, 64}) {
        const mpz_class b = two_to(bits);
        // The digit with only its top bit set. Divisors that begin with it need no normalising
        // shift, so their digits reach the quotient estimate as written; the first pair has the
        // quotient b - 1.
        const mpz_class half = b / 2;
        const std::pair<mpz_class, mpz_class> cases[] = {
            // The leading digits are equal, so the estimate is the greatest digit.
            {half * b * b, half * b + 1},
            // The estimate passes the test on two digits and is too great: the add-back.
            {((half * b + half + 1) * b) * b, ((half + 1) * b + 3) * b - 1},
            {half * b * b * b, half * b * b + 1},
            // Normalising a full record needs room above it.
            {record_limit - 1, 3},
            {record_limit - 1, b + 1},
        };
        for (const auto& [x, y] : cases) check_division(number(x), number(y));
    }
}

TEST(Division, ANegativeMultipleOfTheModulusIsZero) {
    // A positive multiple is expected to give negative zero instead, as check_division has it.
    EXPECT_EQ(result_of(bn_mod, number(-14), number(7)), number(0));
    EXPECT_EQ(result_of(bn_mod, negative_zero, number(7)), number(0));
}

TEST(Division, ByZeroIsRefused) {
    bn_number q = dirty();
    std::uint32_t word = 7;
    // The padded divisor shows that zero is recognised by its value, not by its count. In the
    // first call q takes the quotient and the record inside refusal_of takes the remainder, which
    // is why q is compared separately below.
    for (const crypto_status code :
         {refusal_of(bn_divmod, number(5), number(0, 3), &q),
          refusal_of(bn_mod, number(-5), number(0)), bn_mod_u32(number(5), 0, &word)}) {
        EXPECT_EQ(code, status::division_by_zero);
    }
    EXPECT_EQ(q, dirty());
    EXPECT_EQ(word, 7);
}

TEST(Division, RemainderByAWordAgreesWithGmp) {
    Operands operands;
    for (int round = 0; round < 1000 && !HasFailure(); ++round) {
        const mpz_class a = operands.SignedUpTo(272);
        const bn_number x = operands.Padded(a);
        for (const std::uint32_t d :
             {1U, 3U, 59359U, 1U << 31, UINT32_MAX, operands.Between(1, UINT32_MAX)}) {
            std::uint32_t remainder = 0;
            EXPECT_EQ(bn_mod_u32(x, d, &remainder), status::ok);
            // mpz_tdiv_ui returns the absolute value of the remainder, so the sign of x must not
            // matter: -7 by 3 gives 1.
            EXPECT_EQ(remainder, mpz_tdiv_ui(a.get_mpz_t(), d)) << x << " by " << d;
        }
    }
}

// Expects y to be positive, because mpz_invert is undefined for a modulus of zero.
void check_gcd(const bn_number& x, const bn_number& y) {
    SCOPED_TRACE(testing::Message() << x << " and " << y);
    const mpz_class a = value_of(x);
    const mpz_class b = value_of(y);
    EXPECT_EQ(result_of(bn_gcd_lehmer, x, y), number(gcd(a, b)));

    bn_number g = x, of_a = y, of_b = dirty();
    ASSERT_EQ(bn_ext_euclid(g, of_a, &g, &of_a, &of_b), status::ok);
    EXPECT_EQ(g, number(gcd(a, b)));
    // The first cofactor belongs to the magnitude of a: for -240 and 46 the identity is 240 * -9 +
    // 46 * 47 = 2.
    EXPECT_EQ(abs(a) * value_of(of_a) + b * value_of(of_b), gcd(a, b));

    mpz_class inverse;
    if (mpz_invert(inverse.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t())) {
        EXPECT_EQ(result_of(bn_mod_inverse, x, y), number(inverse));
    } else {
        EXPECT_EQ(refusal_of(bn_mod_inverse, x, y), status::not_invertible);
    }
}

TEST(Gcd, AgreesWithGmp) {
    Operands operands;
    for (int round = 0; round < 500 && !HasFailure(); ++round) {
        // Even rounds get a common factor of 1, so that inverses often exist; odd rounds force a
        // shared factor of up to 8 digits or so. Adding 1 keeps it from being zero.
        const mpz_class common = operands.UpTo(round % 2 * 8) + 1;
        const mpz_class a = common * operands.SignedUpTo(24);
        const mpz_class b = common * (operands.UpTo(24) + 1);
        check_gcd(operands.Padded(a), operands.Padded(b));
    }
    // Every quotient of these is 1.
    check_gcd(number(mpz_class::fibonacci(1500)), number(mpz_class::fibonacci(1501)));
    check_gcd(number(operands.Exactly(272)), number(record_limit - 1));
}

TEST(Gcd, ExtendedEuclidGivesTheClassicalCofactors) {
    const struct {
        int a, b;
        bn_number g, x, y;
    } cases[] = {
        {240, 46, number(2), number(-9), number(47)},
        {46, 240, number(2), number(47), number(-9)},
        {0, 5, number(5), number(0), number(1)},
        {5, 5, number(5), number(0), number(1)},
        {4, 2, number(2), number(0), number(1)},
        {2, 4, number(2), number(1), negative_zero},
        {5, 0, number(5), number(1, 3), number(0, 3)},
        {0, 0, number(0), number(1, 3), number(0, 3)},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(testing::Message() << expected.a << " and " << expected.b);
        // The cofactors start with three digits because for b = 0 they are expected to keep that
        // count, as the last two cases show.
        bn_number g = dirty(), x = number(0, 3), y = number(0, 3);
        ASSERT_EQ(bn_ext_euclid(number(expected.a), number(expected.b), &g, &x, &y), status::ok);
        EXPECT_EQ(std::tie(g, x, y), std::tie(expected.g, expected.x, expected.y));
        EXPECT_EQ(aliased_result_of(bn_gcd_lehmer, number(expected.a), number(expected.b)), g);

        std::uint64_t word_g = 0;
        std::int64_t word_x = 0, word_y = 0;
        // The variant for machine words must pick the same cofactors, not just any pair that
        // satisfies the identity.
        ASSERT_EQ(bn_egcd_i64(expected.a, expected.b, &word_g, &word_x, &word_y), status::ok);
        EXPECT_EQ(word_g, g.digits[0]);
        EXPECT_EQ(word_x, value_of(x).get_si());
        EXPECT_EQ(word_y, value_of(y).get_si());
    }
}

TEST(Gcd, InversesAtTheEdges) {
    // 17 * 2753 = 46801 = 15 * 3120 + 1.
    EXPECT_EQ(aliased_result_of(bn_mod_inverse, number(17), number(3120)), number(2753));
    EXPECT_EQ(result_of(bn_mod_inverse, number(0), number(1)), number(0));
    // With a modulus of 0 the common divisor is the number itself, so 1 is its own inverse and 2
    // has none.
    EXPECT_EQ(result_of(bn_mod_inverse, number(1), number(0)), number(1));
    EXPECT_EQ(refusal_of(bn_mod_inverse, number(2), number(0)), status::not_invertible);

    // Words of 2^63 and more are large, not negative.
    std::int64_t inverse = 0;
    // 2^64 - 1 is -1 modulo 2^63 and so its own inverse. The answer comes back signed, not lifted
    // into the range from 0 to the modulus.
    EXPECT_EQ(bn_mod_inverse_i64(UINT64_MAX, 1ULL << 63, &inverse), status::ok);
    EXPECT_EQ(inverse, -1);
}

}  // namespace
}  // namespace vexlo::test
