/*
 * Tests numbers for primality, with cheap trial division ahead of random Miller-Rabin rounds.
 * `prime_miller_rabin` settles the simple cases, splits n - 1 once and hands the parts to each
 * round. The first round that fails or gives a negative status ends the test.
 */
#include "rsa/numbers.h"
#include "rsa/primes/primality.h"
#include "rsa/primes/random_bits.h"

namespace vexlo {
namespace {

/// One round, for n - 1 = 2^s d with an odd d.
int passes_round(const bn_number& n, const bn_number& n_minus_one, const bn_number& d,
                 std::uint32_t s) {
    // One bit shorter than n, the base lies from 2 to n - 2 with no need to draw again.
    SecretNumber x;
    if (const crypto_status failure = bn_random_bits(&x, bn_bit_length(n) - 1)) return failure;
    if (const crypto_status failure = bn_mod_exp(x, d, n, &x)) return failure;
    if (bn_is_one(x)) return 1;

    while (!bn_is_equal(x, n_minus_one)) {
        // At most s - 1 squarings follow the first power. For n = 13, s is 2 and d is 3: base 5
        // gives 8, and 8 squared is 12, which passes. Reaching 1 without meeting n - 1 proves n
        // composite.
        if (--s == 0 || bn_is_one(x)) return 0;
        if (const crypto_status failure = bn_mul(x, x, &x)) return failure;
        if (const crypto_status failure = bn_mod(x, n, &x)) return failure;
    }
    return 1;
}

std::uint32_t trial_division_bound(std::int32_t keybits) {
    switch (keybits) {
        case 140: return 700;
        case 170: return 800;
        case 200: return 900;
        case 2048: return 1500;
        case 3072: return 3000;
        default: return small_prime_table.size();
    }
}

}  // namespace

int prime_miller_rabin(const bn_number& n, std::uint32_t rounds) {
    SecretNumber n_minus_one;
    if (const crypto_status failure = bn_sub_one(n, &n_minus_one)) return failure;
    if (n.sign != 0) return 0;
    // Zero has already failed above, so 1, 2 and 3 are left here.
    if (bn_bit_length(n) <= 2) return bn_is_one(n) ? 0 : 1;
    if (!bn_test_bit(n, 0)) return 0;

    // n is odd, so bit 0 of n - 1 is clear, and a higher bit is set to end the search.
    std::uint32_t s = 1;
    while (!bn_test_bit(n_minus_one, s)) ++s;
    SecretNumber d = n_minus_one;
    bn_shift_right_bits(&d, s);

    int verdict = 1;
    for (std::uint32_t round = 0; round < rounds && verdict == 1; ++round) {
        verdict = passes_round(n, n_minus_one, d, s);
    }
    return verdict;
}

int prime_is_probable(const bn_number& n, std::uint32_t rounds, std::int32_t keybits) {
    if (prime_trial_division(n, trial_division_bound(keybits)) == 0) return 0;
    return prime_miller_rabin(n, rounds);
}

}  // namespace vexlo
