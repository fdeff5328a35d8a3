#pragma once

#include "bignum/bignum.h"
#include "rsa/key_sizes.h"

/// `keybits` is the size of the modulus; one that fails `rsa_is_key_size` gives `rsa_bad_key_size`.
namespace vexlo {

/// Writes a new key, least significant byte first: keybits / 8 bytes each of the modulus and the
/// private exponent, and 32 of the public one, a random probable prime above 2^16. Nothing is
/// written on failure. Should that prime divide p - 1 or q - 1, the status is `not_invertible`.
[[nodiscard]] crypto_status rsa_generate_key_pair(std::uint32_t keybits, std::uint8_t* n_out,
                                                  std::uint8_t* e_out, std::uint8_t* d_out);

/// Sets random bits of `*e`, six at a time and all below bit 256, until it reaches 2^16, and
/// then bit 0.
[[nodiscard]] crypto_status rsa_random_public_exponent(bn_number* e);

/// The Miller-Rabin rounds for the public exponent, or a negative status.
[[nodiscard]] int prime_mr_rounds(std::uint32_t keybits);

/// Two provable primes of keybits / 2 bits, too far apart for Fermat's method to factor their
/// product, which has exactly `keybits` bits.
[[nodiscard]] crypto_status prime_generate_pair(std::uint32_t keybits, bn_number* p, bn_number* q);

}  // namespace vexlo
