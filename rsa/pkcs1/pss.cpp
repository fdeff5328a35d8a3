// EM = maskedDB H BC, where DB = PS 01 salt, PS is zeros and H hashes the message with the salt.

#include <algorithm>

#include "crypto/base/masks.h"
#include "rsa/pkcs1/Block.h"
#include "rsa/pkcs1/encodings.h"
#include "rsa/pkcs1/mgf1.h"

namespace vexlo {
namespace {

using namespace pkcs1;

constexpr std::uint8_t separator = 0x01;
constexpr std::uint8_t trailer = 0xBC;

// Finds the parts of a block from the lengths alone. The spans are views into the given block, so
// writing to them changes it. They need `HasRoom`, or their sizes would wrap below zero.
struct Layout {
    std::uint32_t em_bits;
    std::size_t h_len;
    std::uint32_t salt_len;

    // Rounds up, so 2047 bits take 256 bytes.
    std::uint64_t Size() const { return (std::uint64_t{em_bits} + 7) / 8; }
    // The 2 covers the separator and the trailer; PS may be empty.
    bool HasRoom() const { return std::uint64_t{salt_len} + h_len + 2 <= Size(); }
    /// The bits of the first byte that lie within `em_bits`.
    std::uint8_t FirstByteBits() const { return 0xFF >> (8 * Size() - em_bits); }

    ByteSpan DB(ByteSpan em) const { return em.first(em.size() - h_len - 1); }
    ByteSpan Salt(ByteSpan em) const { return DB(em).last(salt_len); }
    std::uint8_t& Separator(ByteSpan em) const { return DB(em).last(salt_len + 1).front(); }
    ByteSpan H(ByteSpan em) const { return em.last(h_len + 1).first(h_len); }
};

Digest salted_digest(ByteView message, ByteView salt, hash_id hash) {
    constexpr std::uint8_t zeros[8] = {};
    return digest_of(hash, {zeros, digest_of_reversed(hash, message).View(), salt});
}

}  // namespace

crypto_status pss_encode(const std::uint8_t* message, std::uint32_t message_length,
                         std::uint32_t em_bits, bn_number* encoded, hash_id hash,
                         std::uint32_t salt_len) {
    const Layout layout{em_bits, digest_size(hash), salt_len};
    if (layout.Size() > Block::capacity) return status::rsa_bad_length;
    // Only the encoder refuses SHA-1; `pss_verify` has no such test.
    if (hash == hash_sha1) return status::sha1_refused;
    if (!layout.HasRoom()) return status::pss_encoding_failed;

    Block block(layout.Size());
    const ByteSpan em = block.Bytes();
    // The salt is drawn straight into its place in DB, and has to be there before the digest below
    // reads it.
    if (const crypto_status failure = draw_with_top_bit(layout.Salt(em))) return failure;
    layout.Separator(em) = separator;
    const Digest digest = salted_digest({message, message_length}, layout.Salt(em), hash);
    std::ranges::copy(digest.View(), layout.H(em).begin());
    em.back() = trailer;

    // H must be in place by now, as it is the seed of the mask. H and the trailer themselves stay
    // unmasked.
    apply_mask(layout.H(em), layout.DB(em), hash);
    // The mask also reaches the bits above `em_bits`, so they are cleared after it. For 2047 bits
    // the shift is 1 and the first byte keeps 7F.
    em.front() &= layout.FirstByteBits();
    block.Write(encoded);
    return status::ok;
}

crypto_status pss_verify(const std::uint8_t* message, std::uint32_t message_length,
                         const bn_number& encoded, std::uint32_t em_bits, hash_id hash,
                         std::uint32_t salt_len) {
    const Layout layout{em_bits, digest_size(hash), salt_len};
    if (layout.Size() > Block::capacity) return status::rsa_bad_length;
    if (!layout.HasRoom()) return status::rsa_signature_mismatch;

    Block block(layout.Size());
    // `Read` gives a mask of ones when the number fits, so its complement starts the faults at
    // zero. Later checks only add bits.
    unsigned faults = ~block.Read(encoded);
    const ByteSpan em = block.Bytes();
    faults |= em.back() ^ trailer;
    // This has to look at the block as received. Unmasking fills these bits with mask bits, which
    // are then dropped.
    faults |= em.front() & ~layout.FirstByteBits();

    apply_mask(layout.H(em), layout.DB(em), hash);
    em.front() &= layout.FirstByteBits();
    // The salt length fixes the separator's place, so PS is all that lies ahead of it, possibly
    // nothing.
    for (const std::uint8_t* ps = em.data(); ps != &layout.Separator(em); ++ps) faults |= *ps;
    faults |= layout.Separator(em) ^ separator;
    // The salt is readable only now that DB is unmasked.
    const Digest digest = salted_digest({message, message_length}, layout.Salt(em), hash);
    faults |= !ct::equal(digest.View(), layout.H(em));
    return faults == 0 ? status::ok : status::rsa_signature_mismatch;
}

}  // namespace vexlo
