// EM = 00 maskedSeed maskedDB, where DB = lHash PS 01 M and PS is zeros.

#include <algorithm>
#include <cstring>

#include "crypto/base/masks.h"
#include "rsa/pkcs1/Block.h"
#include "rsa/pkcs1/encodings.h"
#include "rsa/pkcs1/mgf1.h"

namespace vexlo {
namespace {

using namespace pkcs1;

constexpr unsigned separator = 0x01;
constexpr std::size_t longest_label = 32;

Digest hash_label(const char* label, hash_id hash) {
    return digest_of(hash, {{reinterpret_cast<const std::uint8_t*>(label), std::strlen(label)}});
}

}  // namespace

crypto_status oaep_encode(const std::uint8_t* message, std::uint32_t message_length,
                          bn_number* encoded, const char* label, std::uint32_t keybits,
                          hash_id hash) {
    const std::uint32_t k = keybits / 8;
    const std::size_t h_len = digest_size(hash);
    if (k > Block::capacity) return status::rsa_bad_length;
    // The 2 stands for the leading zero byte and the separator. For k = 256 and SHA-256 the
    // longest message has 256 - 64 - 2 = 190 bytes.
    if (std::uint64_t{message_length} + 2 * h_len + 2 > k) return status::oaep_message_too_long;
    if (hash == hash_sha1) return status::sha1_refused;

    Block block(k);
    const ByteSpan seed = block.Bytes().subspan(1, h_len);
    const ByteSpan db = block.Bytes().subspan(1 + h_len);
    if (const crypto_status failure = draw_with_top_bit(seed)) return failure;
    // The label's digest fills the front of DB, and the message, reversed, its end. The copy stops
    // at the byte ahead of the message, which takes the separator. The bytes between are PS; they
    // are zero from the block's start, and there may be none.
    std::ranges::copy(hash_label(label, hash).View(), db.begin());
    *std::copy_n(message, message_length, db.rbegin()) = separator;

    // The clear seed masks DB, and then the masked DB masks the seed. The order matters, since
    // `oaep_decode` undoes the two steps from the last to the first.
    apply_mask(seed, db, hash);
    apply_mask(db, seed, hash);
    block.Write(encoded);
    return status::ok;
}

crypto_status oaep_decode(const bn_number& encoded, std::uint8_t* message, const char* label,
                          std::uint32_t keybits, hash_id hash) {
    const std::uint32_t k = keybits / 8;
    const std::size_t h_len = digest_size(hash);
    if (k > Block::capacity) return status::rsa_bad_length;
    // Below this size the spans would not fit. At exactly this size the part of DB behind the
    // digest is one byte, the separator of an empty message.
    if (k < 2 * h_len + 2) return status::rsa_decryption_failed;

    Block block(k);
    unsigned valid = block.Read(encoded);
    const ByteSpan seed = block.Bytes().subspan(1, h_len);
    const ByteSpan db = block.Bytes().subspan(1 + h_len);
    apply_mask(db, seed, hash);
    apply_mask(seed, db, hash);

    // From here a failed check only clears the mask, and the work goes on to the end.
    valid &= ct::from_bit<unsigned>(std::strlen(label) <= longest_label);
    valid &= ct::is_zero<unsigned>(block.Bytes()[0]);
    valid &= ct::from_bit<unsigned>(ct::equal(db.first(h_len), hash_label(label, hash).View()));

    unsigned in_message = 0;
    unsigned length = 0;
    for (const unsigned byte : db.subspan(h_len)) {
        // Counting comes before the separator test, so the separator itself is left out: 00 00 01
        // 41 42 gives a length of 2. Later 01 bytes count as message. Ahead of the separator, any
        // byte but zero clears `valid`.
        length += in_message & 1;
        in_message |= ct::is_equal(byte, separator);
        valid &= in_message | ct::is_zero(byte);
    }
    // A DB with only zeros behind the digest has no separator and fails here.
    valid &= in_message;

    // From here on the verdict, and with it the length, is the caller's to know.
    *std::copy_n(db.rbegin(), length & valid, message) = 0;
    return valid ? status::ok : status::rsa_decryption_failed;
}

}  // namespace vexlo
