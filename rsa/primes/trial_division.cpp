#include <algorithm>
#include <span>

#include "bignum/limbs/records.h"
#include "rsa/primes/primality.h"

namespace vexlo {
namespace {

using namespace limbs;

using PrimeTable = std::remove_const_t<decltype(small_prime_table)>;

/// The sieve of Eratosthenes, on odd numbers only: place i stands for 2i + 1.
consteval PrimeTable sieve() {
    constexpr unsigned places = 59'360 / 2;
    bool is_composite[places] = {};
    PrimeTable table{};
    std::uint16_t* next = table.data();
    for (unsigned i = 1; i < places; ++i) {
        if (is_composite[i]) continue;
        const unsigned prime = 2 * i + 1;
        *next++ = prime;
        for (unsigned j = prime * prime / 2; j < places; j += prime) is_composite[j] = true;
    }
    return table;
}

/// 1/m mod 2^64 for an odd m. The start is right to 5 bits, and each step doubles that.
Limb inverse_of(Limb m) {
    Limb inverse = (3 * m) ^ 2;
    for (int step = 0; step < 4; ++step) inverse *= 2 - m * inverse;
    return inverse;
}

/// -n / 2^(64 width) modulo an odd m, which a divisor of m divides just when it divides n.
/// Hensel's division gets there with two products for each limb, and no division at all.
Limb scaled_remainder(const Natural& n, Limb m) {
    const Limb inverse = inverse_of(m);
    Limb carry = 0;
    for (std::size_t i = 0; i < n.Width(); ++i) {
        carry = high(Wide{(n[i] - carry) * inverse} * m) + (n[i] < carry);
    }
    return carry;
}

/// Four primes of 16 bits share one pass over the limbs.
bool has_divisor(const Natural& n, std::span<const std::uint16_t> primes) {
    while (!primes.empty()) {
        const auto group = primes.first(std::min<std::size_t>(primes.size(), 4));
        primes = primes.subspan(group.size());
        Limb product = 1;
        for (const Limb prime : group) product *= prime;
        const Limb remainder = scaled_remainder(n, product);
        if (std::ranges::any_of(group, [&](Limb prime) { return remainder % prime == 0; }))
            return true;
    }
    return false;
}

}  // namespace

constexpr PrimeTable small_prime_table = sieve();
static_assert(small_prime_table.back() == 59'359);

int prime_trial_division(const bn_number& n, std::uint32_t bound) {
    if (!bn_test_bit(n, 0)) return 0;
    std::span primes(small_prime_table.data(),
                     std::min<std::size_t>(bound, small_prime_table.size()));
    if (n.count == 1) primes = {primes.begin(), std::ranges::lower_bound(primes, n.digits[0])};
    return has_divisor(load(n), primes) ? 0 : 1;
}

}  // namespace vexlo
