/*
 * Makes an RSA key pair: a random public exponent, two primes, and then the modulus and the
 * private exponent from them. The public exponent is stepped up to a probable prime, while p and q
 * come from `prime_generate_provable`. Everything is held in local numbers until the last step
 * that can fail is over, and only then written out.
 */
#include "rsa/primes/key_pair.h"

#include "bignum/limbs/records.h"
#include "crypto/base/random.h"
#include "rsa/numbers.h"
#include "rsa/primes/primality.h"
#include "rsa/primes/provable.h"

namespace vexlo {
namespace {

using namespace limbs;

crypto_status generate_public_exponent(std::uint32_t keybits, bn_number* e) {
    const int rounds = prime_mr_rounds(keybits);
    if (rounds < 0) return rounds;
    if (const crypto_status failure = rsa_random_public_exponent(e)) return failure;
    for (;;) {
        // The key size, not the exponent's own size, picks the trial division bound. The exponent
        // is odd, and steps of two keep it so.
        const int verdict = prime_is_probable(*e, rounds, static_cast<std::int32_t>(keybits));
        if (verdict != 0) return verdict < 0 ? verdict : status::ok;
        if (const crypto_status failure = bn_add_two(e)) return failure;
    }
}

}  // namespace

crypto_status rsa_generate_key_pair(std::uint32_t keybits, std::uint8_t* n_out, std::uint8_t* e_out,
                                    std::uint8_t* d_out) {
    if (!n_out || !e_out || !d_out) return status::rsa_null_pointer;
    SecretNumber e, p, q, n, phi, d;
    if (const crypto_status failure = generate_public_exponent(keybits, &e)) return failure;
    if (const crypto_status failure = prime_generate_pair(keybits, &p, &q)) return failure;
    // Both primes have their two top bits set, so the product is at least 9/16 of 2^keybits and
    // has its full length.
    store(load(p) * load(q), &n);
    store((load(p) - Natural(1)) * (load(q) - Natural(1)), &phi);
    if (const crypto_status failure = bn_mod_inverse(e, phi, &d)) return failure;

    store_number(n, {n_out, keybits / 8});
    store_number(e, {e_out, rsa_public_exponent_bytes});
    store_number(d, {d_out, keybits / 8});
    return status::ok;
}

crypto_status rsa_random_public_exponent(bn_number* e) {
    if (!e) return status::rsa_null_pointer;
    do {
        std::uint8_t positions[6];
        if (const crypto_status failure = rand_read_dev_random(sizeof positions, positions))
            return failure;
        // Each byte names a bit from 0 to 255. Bits are added to what `*e` already holds, also on
        // a further pass, so a new exponent has to start from zero.
        for (const std::uint8_t position : positions) {
            if (const crypto_status failure = bn_set_bit(e, position)) return failure;
        }
    } while (bn_bit_length(*e) <= 16);
    return bn_set_bit(e, 0);
}

int prime_mr_rounds(std::uint32_t keybits) {
    if (!rsa_is_key_size(keybits)) return status::rsa_bad_key_size;
    return keybits <= 2048 ? 5 : 4;
}

crypto_status prime_generate_pair(std::uint32_t keybits, bn_number* p, bn_number* q) {
    if (!rsa_is_key_size(keybits)) return status::rsa_bad_key_size;
    const std::uint32_t bits = keybits / 2;
    // For 2048 bits the primes must differ by more than 2^(1024 - 100) = 2^924.
    const Natural bound = Natural(1) << (bits - (keybits <= 2048 ? 100 : 112));
    if (const crypto_status failure = prime_generate_provable(bits, p)) return failure;
    // Only q is drawn again when the two are too close; equal primes have distance zero and are
    // turned down as well.
    do {
        if (const crypto_status failure = prime_generate_provable(bits, q)) return failure;
    } while (!(bound < distance(load(*p), load(*q))));
    return status::ok;
}

}  // namespace vexlo
