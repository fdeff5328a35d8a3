/*
 * Tests the making of RSA primes and keys from the bottom up: random bits, trial division,
 * Miller-Rabin, provable primes, pairs of primes, the public exponent and whole keys. GMP gives
 * the independent verdict on what is prime. The fixture stands in for the random source: `script_`
 * sets the next bytes, `reads_` counts the reads, and `failing_read_` picks the one that fails.
 * `Restart` begins the same stream again, so a second run can be compared with the first or broken
 * at a chosen read.
 */
#include "tests/rsa/ScriptedRandom.h"
#include "tests/rsa/keys.h"

namespace vexlo::test {
namespace {

using Primes = ScriptedRandom;

bool is_prime(const mpz_class& value) {
    return mpz_probab_prime_p(value.get_mpz_t(), 20) != 0;
}

bool has_two_top_bits(const mpz_class& value, unsigned bits) {
    return (value >> (bits - 2)) == 3;
}

TEST_F(Primes, RandomBitsTakeOneBitOfEachByteAndLeaveTheRest) {
    bn_number x = negative(number(two_to(70) + 0b1111));
    // The low bits are 0, 1 and 0, for the places 0 to 2. Place 3, the top one, is set without a
    // draw, which gives 0b1010. The sign and bit 70 stay as they were.
    script_ = {0xFE, 0x01, 0x80};
    ASSERT_EQ(bn_random_bits(&x, 4), status::ok);
    EXPECT_EQ(x, negative(number(two_to(70) + 0b1010)));

    for (const unsigned bits : {1, 32, 33, 8704}) {
        x = {};
        script_.assign(bits - 1, 0x01);
        ASSERT_EQ(bn_random_bits(&x, bits), status::ok);
        EXPECT_EQ(x, number(two_to(bits) - 1)) << bits;
    }

    x = dirty();
    // The very next read would fail. The two bad lengths must be refused before any read, or the
    // third call would no longer meet the failure.
    failing_read_ = reads_;
    EXPECT_EQ(bn_random_bits(&x, 0), -302);
    EXPECT_EQ(bn_random_bits(&x, 8705), status::rsa_bad_length);
    EXPECT_EQ(bn_random_bits(&x, 64), -12);
    EXPECT_EQ(x, dirty());
}

TEST_F(Primes, TrialDivisionFindsEachTablePrimeJustWithinItsBound) {
    const mpz_class large_prime = two_to(521) - 1;
    mpz_class prime = 2;
    for (std::uint32_t i = 0; i < small_prime_table.size(); ++i) {
        mpz_nextprime(prime.get_mpz_t(), prime.get_mpz_t());
        ASSERT_EQ(small_prime_table[i], prime);
        // Every entry is compared with GMP, but the division is tried only for the first 101, the
        // last few and each 101st between them.
        if (i > 100 && i < 5990 && i % 101 != 0) continue;
        const bn_number multiple = number(prime * large_prime);
        // The bound is a count of table entries, so the prime at index i is found with i + 1 and
        // missed with i.
        ASSERT_EQ(prime_trial_division(multiple, i), 1) << prime;
        ASSERT_EQ(prime_trial_division(multiple, i + 1), 0) << prime;
    }
    // A bound beyond the table stops at its end: 59,369 is not in it, and goes unnoticed.
    EXPECT_EQ(prime_trial_division(number(59'369 * large_prime), UINT32_MAX), 1);
}

TEST_F(Primes, TrialDivisionAgreesWithGmp) {
    for (unsigned n = 0; n < 2000; ++n) {
        // 1 means that no divisor was found. A prime of the table does not count as its own
        // divisor, but 2 is turned away as even, and so is 0.
        ASSERT_EQ(prime_trial_division(number(n), 6000), n == 1 || (n != 2 && is_prime(n))) << n;
    }
    EXPECT_EQ(prime_trial_division(number(59'359), 6000), 1);
    EXPECT_EQ(prime_trial_division(negative(number(59'359UL * 59'359)), 6000), 0);

    // Limbs of zeros and of ones are where a borrow gets lost.
    mpz_class primorial;
    mpz_primorial_ui(primorial.get_mpz_t(), small_prime_table[39]);
    // From 20 bits on, no number here is itself a table prime, which would pass although its gcd
    // with the primorial is not 1.
    for (unsigned bits = 20; bits < 8704; bits += 7) {
        for (const mpz_class& n : {mpz_class(two_to(bits) + 1), mpz_class(two_to(bits) - 3)}) {
            ASSERT_EQ(prime_trial_division(number(n), 40), gcd(n, primorial) == 1) << bits;
        }
    }
}

TEST_F(Primes, MillerRabinAgreesWithGmp) {
    std::vector<mpz_class> cases = {
        65537, 43 * two_to(32) + 1, two_to(64) + 17 * two_to(32) + 1, two_to(521) - 1,
        // A Carmichael number, and composites that pass for the first 4 and 9 prime bases.
        294409, 3215031751UL, 3825123056546413051UL, two_to(128) + 1};
    for (unsigned n = 1; n < 1200; ++n) cases.emplace_back(n);
    for (const mpz_class& n : cases) ASSERT_EQ(prime_miller_rabin(number(n), 20), is_prime(n)) << n;

    // Without rounds nothing speaks against 9, so it passes.
    EXPECT_EQ(prime_miller_rabin(number(9), 0), 1);
    EXPECT_EQ(prime_miller_rabin(number(0), 0), -5);
    // Four reads succeed and the fifth fails. As 65,537 is prime, no round can end the test early
    // with a verdict of composite.
    failing_read_ = reads_ + 4;
    EXPECT_EQ(prime_miller_rabin(number(65537), 5), -12);
}

TEST_F(Primes, TheKeySizeChoosesTheBoundOfTheProbableTest) {
    const auto passes = [](int index, int keybits) {
        // With no Miller-Rabin rounds, trial division alone decides. The large factor 2^61 - 1 is
        // prime, so only the table prime can give the number away: for 140 bits, index 699 is
        // caught and 700 slips through.
        return prime_is_probable(number(small_prime_table[index] * (two_to(61) - 1)), 0, keybits);
    };
    for (const auto& [keybits, bound] :
         {std::pair{140, 700}, {170, 800}, {200, 900}, {2048, 1500}, {3072, 3000}}) {
        EXPECT_EQ(passes(bound - 1, keybits), 0) << keybits;
        EXPECT_EQ(passes(bound, keybits), 1) << keybits;
    }
    EXPECT_EQ(passes(5998, 1024), 0);
    EXPECT_EQ(passes(5998, 4096), 0);
    // No prime of the table divides 2^128 + 1, so here it is the rounds that reject it.
    EXPECT_EQ(prime_is_probable(number(two_to(128) + 1), 5, 2048), 0);
}

TEST_F(Primes, ProvablePrimesArePrimeAndOfTheirLength) {
    for (unsigned bits = 2; bits <= 260; bits += bits < 70 ? 1 : 31) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            bn_number prime = dirty();
            ASSERT_EQ(prime_generate_provable(bits, &prime), status::ok);
            const mpz_class value = value_of(prime);
            ASSERT_TRUE(is_prime(value) && has_two_top_bits(value, bits)) << bits << ": " << value;
            // The whole number must equal a fresh one, so nothing of the dirty start may remain.
            ASSERT_EQ(prime, number(value));
        }
    }
    bn_number prime;
    EXPECT_EQ(prime_generate_provable(1, &prime), status::rsa_bad_length);
    EXPECT_EQ(prime_random_candidate(9000, &prime), status::rsa_bad_length);
}

TEST_F(Primes, ACandidateIsAcceptedOnlyWithItsProof) {
    // With q = 1543, the fraction 3/4 gives R = 591 and the prime 2Rq + 1 = 1,823,827.
    const auto found_with_base = [&](std::uint8_t base) {
        // Least significant byte first, these make 0x0607 = 1543, the q above. The 0xC0 further on
        // is 3/4 of 0x100.
        script_ = {0x07, 0x06, 0, 0};
        script_.insert(script_.end(), 199, 0);
        script_.insert(script_.end(), {0xC0, 0, 0, 0, static_cast<std::uint8_t>(base << 1)});
        bn_number prime;
        EXPECT_EQ(prime_generate_provable(21, &prime), status::ok);
        return value_of(prime);
    };
    EXPECT_EQ(found_with_base(2), 1'823'827);
    // A refused base does not fail the call: the search goes on and ends at another prime.
    EXPECT_NE(found_with_base(0), 1'823'827);
    EXPECT_NE(found_with_base(1), 1'823'827);  // Passes Fermat's test, and proves nothing.
}

// 50 bits take every kind of draw: a size, a small prime, R, and bases of one digit and of more.
TEST_F(Primes, AnyFailedDrawEndsTheSearch) {
    bn_number prime;
    ASSERT_EQ(prime_generate_provable(50, &prime), status::ok);
    // The first run counts the reads, then each of them fails in turn. The count after a failure
    // shows that nothing more was read.
    const int reads = reads_;
    for (failing_read_ = 0; failing_read_ < reads; ++failing_read_) {
        Restart();
        ASSERT_EQ(prime_generate_provable(50, &prime), -12) << failing_read_;
        ASSERT_EQ(reads_, failing_read_ + 1);
    }
}

TEST_F(Primes, ASecondPrimeThatRepeatsTheFirstIsDrawnAgain) {
    bn_number first, p, q;
    ASSERT_EQ(prime_generate_provable(512, &first), status::ok);
    const int reads = reads_;
    Restart();
    // The pair starts with the same draws as `first`, so p equals it. From this read on the draws
    // repeat, and q would come out equal to p if it were not drawn again.
    repeating_read_ = reads;
    ASSERT_EQ(prime_generate_pair(1024, &p, &q), status::ok);
    EXPECT_EQ(p, first);
    EXPECT_GT(abs(value_of(p) - value_of(q)), two_to(412));
}

TEST_F(Primes, ThePublicExponentGathersBitsUntilItIsLargeEnough) {
    const auto drawn_from = [&](std::initializer_list<std::uint8_t> bytes) {
        bn_number e;
        script_ = bytes;
        EXPECT_EQ(rsa_random_public_exponent(&e), status::ok);
        return value_of(e);
    };
    // Each byte names a bit to set, six at a time. Six times 16 gives 2^16, and the next prime is
    // 65,537. In the second case 15 and 1 give 2^15 + 2, which is too small, so six more bytes add
    // the bits 255, 0 and 2.
    EXPECT_EQ(drawn_from({16, 16, 16, 16, 16, 16}), 65537);
    EXPECT_EQ(drawn_from({15, 1, 1, 1, 1, 1, 255, 0, 0, 0, 0, 2}), two_to(255) + two_to(15) + 7);
    EXPECT_EQ(rsa_random_public_exponent(nullptr), -301);
}

class KeyPair : public ScriptedRandom, public testing::WithParamInterface<unsigned> {};

TEST_P(KeyPair, HasItsStatedProperties) {
    const unsigned bits = GetParam();
    Bytes n(bits / 8, 0xAA), e(32, 0xAA), d(bits / 8, 0xAA);
    script_ = {100, 100, 100, 100, 100, 100};
    ASSERT_EQ(rsa_generate_keys(bits, n.data(), e.data(), d.data()), status::ok);

    // The call gives out no primes, so they are recovered from the exponents. If that fails they
    // are zero, and the checks below fail too.
    const Key key = Key::Factored(n, e, d);
    EXPECT_EQ(key.e, two_to(100) + 277);  // The next prime.
    ASSERT_TRUE(is_prime(key.p) && has_two_top_bits(key.p, bits / 2));
    ASSERT_TRUE(is_prime(key.q) && has_two_top_bits(key.q, bits / 2));
    EXPECT_GT(abs(key.p - key.q), two_to(bits / 2 - 112));
    // The inverse is taken modulo (p - 1)(q - 1), not modulo their least common multiple, which
    // could give a smaller d.
    EXPECT_EQ(key.d, power(key.e, -1, (key.p - 1) * (key.q - 1)));
    EXPECT_EQ(prime_mr_rounds(bits), bits > 2048 ? 4 : 5);
}

INSTANTIATE_TEST_SUITE_P(, KeyPair, testing::Values(1024, 2048, 3072, 4096),
                         testing::PrintToStringParamName());

TEST_F(Primes, AFailedKeyPairWritesNothing) {
    Bytes buffer(1024, 0xAA);
    std::uint8_t* out = buffer.data();
    EXPECT_EQ(rsa_generate_key_pair(1000, out, out, nullptr), -301);
    EXPECT_EQ(rsa_generate_key_pair(8192, out, out, out), -300);
    // Fails at the first read, at the second and well into the search.
    for (const int read : {0, 1, 100}) {
        Restart();
        failing_read_ = read;
        EXPECT_EQ(rsa_generate_key_pair(1024, out, out, out), -12) << read;
    }
    EXPECT_EQ(buffer, Bytes(1024, 0xAA));
}

}  // namespace
}  // namespace vexlo::test
