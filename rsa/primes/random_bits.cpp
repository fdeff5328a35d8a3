/*
 * Fills a number with random bits, spending one drawn byte on each bit below the top one, which is
 * always set.
 */
#include "rsa/primes/random_bits.h"

#include <array>

#include "crypto/base/random.h"
#include "rsa/numbers.h"

namespace vexlo {

crypto_status bn_random_bits(bn_number* x, std::uint32_t bits) {
    if (bits == 0) return status::rsa_allocation_failed;
    if (bits > number_capacity_bits) return status::rsa_bad_length;

    // Byte i decides bit i, by its lowest.
    Wiped<std::array<std::uint8_t, number_capacity_bits>> bytes;
    if (const crypto_status failure = rand_read_dev_random(bits - 1, bytes.data())) return failure;
    bytes[bits - 1] = 1;

    const std::uint32_t count = bn_ceil_div_u32(bits, 32);
    if (x->count < count) bn_resize(x, count);
    for (std::uint32_t i = 0; i < bits; ++i) {
        std::uint32_t& digit = x->digits[i / 32];
        // Clears the bit before setting it, since the digit may hold old bits: bit 35 is bit 3 of
        // digit 1.
        digit = (digit & ~(1U << i % 32)) | (bytes[i] & 1U) << i % 32;
    }
    return status::ok;
}

}  // namespace vexlo
