// EM = 00 02 PS 00 M, where PS is at least eight random bytes that are not zero.

#include <algorithm>

#include "crypto/base/masks.h"
#include "crypto/base/random.h"
#include "rsa/pkcs1/Block.h"
#include "rsa/pkcs1/encodings.h"

namespace vexlo {
namespace {

using pkcs1::Block;

constexpr unsigned block_type = 0x02;
// The bytes 00, 02 and 00, and eight of padding.
constexpr unsigned least_overhead = 11;

crypto_status draw_nonzero(ByteSpan bytes) {
    while (!bytes.empty()) {
        if (const crypto_status failure = rand_read_dev_random(bytes.size(), bytes.data())) {
            return failure;
        }
        // The nonzero bytes move to the front and stay; the span shrinks to the places left over,
        // which are drawn again. From 7 0 9 0 4 the bytes 7 9 4 are kept and two are redrawn.
        bytes = {std::remove(bytes.begin(), bytes.end(), 0), bytes.end()};
    }
    return status::ok;
}

}  // namespace

crypto_status pkcs1_eme_v15_encode(const std::uint8_t* message, std::uint32_t message_length,
                                   bn_number* encoded, std::uint32_t keybits) {
    const std::uint32_t k = keybits / 8;
    if (k > Block::capacity) return status::rsa_bad_length;
    // The sum has 64 bits, so a huge length cannot wrap. Passing also means that k is at least 11
    // and the padding below at least eight bytes.
    if (std::uint64_t{message_length} + least_overhead > k) return status::pkcs1_message_too_long;

    Block block(k);
    const ByteSpan em = block.Bytes();
    em[1] = block_type;
    if (const crypto_status failure = draw_nonzero(em.subspan(2, k - message_length - 3)))
        return failure;
    // The message is reversed into the end of the block. The padding stopped one byte short of it,
    // and that byte is still zero from the block's start: it is the separator.
    std::copy_n(message, message_length, em.rbegin());
    block.Write(encoded);
    return status::ok;
}

crypto_status pkcs1_eme_v15_decode(const bn_number& encoded, std::uint8_t* message,
                                   std::uint32_t keybits) {
    const std::uint32_t k = keybits / 8;
    if (k > Block::capacity) return status::rsa_bad_length;
    std::fill_n(message, k + 1, 0);
    if (k < least_overhead) return status::rsa_decryption_failed;

    Block block(k);
    unsigned valid = block.Read(encoded);
    const ByteSpan em = block.Bytes();
    valid &= ct::is_zero<unsigned>(em[0]) & ct::is_equal<unsigned>(em[1], block_type);

    unsigned in_message = 0;
    for (unsigned i = 2; i < k; ++i) {
        // The mask is from before this byte, so the separator is not copied. A zero at 2 to 9 has
        // cleared `valid` by the time a later byte is reached, so a malformed block leaves only
        // zeros.
        message[k - 1 - i] = em[i] & in_message & valid;
        const unsigned is_zero = ct::is_zero<unsigned>(em[i]);
        if (i + 1 < least_overhead) valid &= ~is_zero;
        in_message |= is_zero;
    }
    return valid & in_message ? status::ok : status::rsa_decryption_failed;
}

}  // namespace vexlo
