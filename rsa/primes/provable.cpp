#include "rsa/primes/provable.h"

#include <cmath>

#include "bignum/limbs/long_division.h"
#include "bignum/limbs/records.h"
#include "crypto/base/random.h"
#include "rsa/numbers.h"
#include "rsa/primes/primality.h"

namespace vexlo {
namespace {

using namespace limbs;

constexpr std::uint32_t most_bits = 4096;
/// Up to here trial division alone is a proof.
constexpr std::uint32_t most_direct_bits = 20;
/// About how many bits q leaves to R at least, so that there are primes among the 2Rq + 1.
constexpr std::uint32_t margin = 20;
/// The digits of the random fraction that places R in its range.
constexpr std::uint32_t fraction_digits = 50;

bool is_supported(std::uint32_t bits) {
    return bits >= 2 && bits <= most_bits;
}

Natural two_top_bits(std::uint32_t bits) {
    return Natural(3) << (bits - 2);
}

crypto_status generate_directly(std::uint32_t bits, bn_number* out) {
    SecretNumber n;
    do {
        if (const crypto_status failure = prime_random_candidate(bits, &n)) return failure;
    } while (prime_trial_division(n, small_prime_table.size()) == 0);
    return bn_copy(n, out);
}

/// The bit length of q, or a negative status. Always more than half of `bits`, which puts q above
/// the square root of n, as the proof needs.
int draw_factor_bits(std::uint32_t bits) {
    if (bits <= 2 * margin) return static_cast<int>(bits / 2 + 1);
    for (;;) {
        const std::int32_t draw = rand_read_int31();
        if (draw < 0) return draw;
        const float s = static_cast<float>(draw) / 0x1p32F;
        const double r = static_cast<float>(std::pow(2.0, s - 1.0));
        if (bits - r * bits > margin) return static_cast<int>(r * bits) + 1;
    }
}

crypto_status draw_base(const bn_number& n, bn_number* base) {
    if (n.count > 1) return bn_random_digits(base, n.count - 1);
    const std::int32_t draw = rand_read_int31();
    if (draw < 0) return draw;
    return store(Natural(static_cast<std::uint32_t>(draw) % n.digits[0]), base);
}

/// Pocklington's criterion, on one random base a: n = 2Rq + 1, with a prime q above its square
/// root, is prime if a^(n - 1) = 1 and a^2R - 1 has no factor in common with n. Gives a verdict.
int is_proved_prime(const bn_number& n, const bn_number& two_r) {
    SecretNumber a, b;
    if (const crypto_status failure = draw_base(n, &a)) return failure;
    if (const crypto_status failure = bn_sub_one(n, &b)) return failure;
    if (const crypto_status failure = bn_mod_exp(a, b, n, &b)) return failure;
    if (!bn_is_one(b)) return 0;

    if (const crypto_status failure = bn_mod_exp(a, two_r, n, &b)) return failure;
    if (const crypto_status failure = bn_decrement(&b)) return failure;
    if (const crypto_status failure = bn_gcd_lehmer(b, n, &b)) return failure;
    return bn_is_one(b) ? 1 : 0;
}

/// Searches the numbers 2Rq + 1 of `bits` bits.
crypto_status generate_from_factor(std::uint32_t bits, const Natural& q, bn_number* out) {
    const Natural one(1);
    const Natural i = divide((one << (bits - 1)).Trimmed(), (q << 1).Trimmed()).quotient;
    const Natural i_minus_one = i - one;
    const Natural i_plus_one = i + one;
    const Natural floor = two_top_bits(bits);

    for (SecretNumber fraction, n, two_r;;) {
        if (const crypto_status failure = bn_random_digits(&fraction, fraction_digits))
            return failure;
        const Natural r =
            i_minus_one + (load(fraction) * i_minus_one >> fraction_digits * bn_digit_bits);
        const Natural candidate = (r << 1) * q + one;
        if (!(i_plus_one < r && floor < candidate)) continue;

        store(candidate, &n);
        if (prime_trial_division(n, bits * bits / 10) == 0) continue;

        store(r << 1, &two_r);
        const int verdict = is_proved_prime(n, two_r);
        if (verdict < 0) return verdict;
        if (verdict > 0) return bn_copy(n, out);
    }
}

}  // namespace

crypto_status prime_random_candidate(std::uint32_t bits, bn_number* out) {
    if (!is_supported(bits)) return status::rsa_bad_length;
    SecretNumber drawn;
    if (const crypto_status failure = bn_random_digits(&drawn, bits / bn_digit_bits + 1))
        return failure;
    Natural candidate = two_top_bits(bits) + load(drawn).LowBits(bits - 2);
    candidate[0] |= 1;
    return store(candidate, out);
}

crypto_status prime_generate_provable(std::uint32_t bits, bn_number* out) {
    if (!is_supported(bits)) return status::rsa_bad_length;
    if (bits <= most_direct_bits) return generate_directly(bits, out);

    const int factor_bits = draw_factor_bits(bits);
    if (factor_bits < 0) return factor_bits;
    SecretNumber q;
    if (const crypto_status failure = prime_generate_provable(factor_bits, &q)) return failure;
    return generate_from_factor(bits, load(q), out);
}

}  // namespace vexlo
