#pragma once

#include <array>

#include "bignum/bignum.h"

/// Tests for primes. A verdict is 1 for a number that passes, 0 for one that does not, or a
/// negative `crypto_status`. None of them is constant-time.
namespace vexlo {

/// The odd primes from 3 to 59,359.
extern const std::array<std::uint16_t, 5999> small_prime_table;

/// Passes an odd number that none of the first `bound` primes of the table divides; a larger bound
/// means all of them. A table prime passes too, as long as its count is 1. The sign is not read.
/// With the whole table the verdict is exact from 3 up to 59,369 squared.
[[nodiscard]] int prime_trial_division(const bn_number& n, std::uint32_t bound);

/// Miller-Rabin (HAC 4.24), with a random base in each round. An even or negative `n`, and one
/// below 5, is judged outright; zero gives `decrement_of_zero`.
[[nodiscard]] int prime_miller_rabin(const bn_number& n, std::uint32_t rounds);

/// Trial division, with a bound that suits `keybits`, and then Miller-Rabin.
[[nodiscard]] int prime_is_probable(const bn_number& n, std::uint32_t rounds, std::int32_t keybits);

}  // namespace vexlo
