/*
 * Turns numbers, lowest byte first, into padding blocks, highest byte first, and back.
 */
#include "rsa/pkcs1/Block.h"

#include <algorithm>

#include "crypto/base/masks.h"
#include "rsa/primes/random_bits.h"

namespace vexlo::pkcs1 {

// Gathers all bytes beyond the block before testing them, so no branch shows where a number too
// large has its excess.
unsigned Block::Read(const bn_number& number) {
    store_number(number, bytes_);
    unsigned excess = 0;
    for (std::size_t i = size_; i < capacity; ++i) excess |= bytes_[i];
    std::ranges::reverse(Bytes());
    return ct::is_zero(excess);
}

void Block::Write(bn_number* number) const {
    // Works on a copy, leaving this block in its own order.
    Block reversed(size_);
    std::reverse_copy(bytes_.begin(), bytes_.begin() + size_, reversed.bytes_.begin());
    load_number(reversed.Bytes(), number);
}

crypto_status draw_with_top_bit(ByteSpan bytes) {
    if (bytes.empty()) return status::ok;
    SecretNumber number;
    if (const crypto_status failure = bn_random_bits(&number, 8 * bytes.size())) return failure;
    store_number(number, bytes);
    std::ranges::reverse(bytes);
    return status::ok;
}

}  // namespace vexlo::pkcs1
