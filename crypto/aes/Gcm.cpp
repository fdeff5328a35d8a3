/*
 * Works through one GCM message piece by piece, with a counter keystream for secrecy and a Ghash
 * over the additional data and the ciphertext for the tag. The constructor prepares the counter,
 * the tag mask and the hash; the pieces then advance counter, hash and size together. Tag closes a
 * copy of the hash, so it can be taken midway and the message continued.
 */
#include "crypto/aes/Gcm.h"

#include "crypto/aes/kernels/gcm_kernels.h"
#include "crypto/base/cpu.h"
#include "crypto/base/endian.h"
#include "crypto/base/masks.h"
#include "crypto/cipher/bytes.h"

#if defined(__x86_64__)
#include "crypto/aes/kernels/aes_x86.h"
#endif

namespace vexlo {
namespace {

/// The counter block is this many fixed bytes, and a count of 32 bits.
constexpr std::size_t fixed_size = 12;

// GCM's hash key is the encryption of the zero block, so the block has to start as zeros.
Wiped<Gcm::Block> hash_key(const BlockCipher& cipher) {
    Wiped<Gcm::Block> block;
    cipher.Encrypt(block);
    return block;
}

/// Closes a copy of `hash` with the two lengths in bits.
Wiped<Gcm::Block> finish(Ghash hash, std::uint64_t first_size, std::uint64_t second_size) {
    Gcm::Block lengths;
    // For 20 bytes of additional data and 100 of ciphertext these are 160 and 800, in eight
    // big-endian bytes each.
    store_be(8 * first_size, &lengths[0]);
    store_be(8 * second_size, &lengths[8]);
    hash.Update(lengths);
    return hash.Value();
}

}  // namespace

Gcm::Gcm(std::shared_ptr<const BlockCipher> cipher, ByteView iv, ByteView additional_data)
    : cipher_(std::move(cipher)),
      hash_(hash_key(*cipher_)),
      additional_size_(additional_data.size()) {
#if defined(__x86_64__)
    // With VAES, the wider kernels of the two passes are faster.
    const auto* kernel = dynamic_cast<const aes::X86*>(cipher_.get());
    // A Vaes kernel passes the cast too, as it derives from X86, hence the separate test for VAES.
    // The pointer leads into the cipher, which `cipher_` keeps alive for copies of this object as
    // well.
    if (kernel && cpu::has(cpu::clmul) && !cpu::has(cpu::vaes)) {
        stitched_keys_ = &kernel->Forward();
    }
#endif
    if (iv.size() == fixed_size) {
        std::copy(iv.begin(), iv.end(), counter_.begin());
        // A 12-byte IV is followed by the count 1. Other lengths are hashed: 8 bytes are padded to
        // a block, then closed with the lengths 0 and 64.
        counter_.back() = 1;
    } else {
        Ghash iv_hash = hash_;
        iv_hash.Update(iv);
        counter_ = finish(iv_hash, 0, iv.size());
    }
    // Uses up the first counter block, so the message starts at the next: 2 for a 12-byte IV.
    AddKeystream(tag_mask_);
    hash_.Update(additional_data);
}

crypto_status Gcm::Encrypt(ByteSpan piece) {
    if (const crypto_status failure = Count(piece)) return failure;
    const ByteSpan rest = Stitch(piece, true);
    AddKeystream(rest);
    hash_.Update(rest);
    return status::ok;
}

crypto_status Gcm::Decrypt(ByteSpan piece) {
    if (const crypto_status failure = Count(piece)) return failure;
    const ByteSpan rest = Stitch(piece, false);
    // The hash covers ciphertext, so here it must run before the keystream overwrites the piece,
    // and in Encrypt after it.
    hash_.Update(rest);
    AddKeystream(rest);
    return status::ok;
}

crypto_status Gcm::Authenticate(ByteView piece) {
    if (const crypto_status failure = Count(piece)) return failure;
    // The counter stays where it is, so Decrypt cannot follow on the same object.
    hash_.Update(piece);
    return status::ok;
}

Wiped<Gcm::Block> Gcm::Tag() const {
    Wiped<Block> tag = finish(hash_, additional_size_, size_);
    xor_into(tag, tag_mask_.data());
    return tag;
}

crypto_status Gcm::Verify(ByteView tag) const {
    return ct::equal(Tag(), tag) ? status::ok : status::gcm_tag_mismatch;
}

crypto_status Gcm::Count(ByteView piece) {
    // `size_` never exceeds `max_size`, so this subtraction cannot wrap as a sum could.
    if (piece.size() > max_size - size_) return status::gcm_message_too_long;
    size_ += piece.size();
    return status::ok;
}

ByteSpan Gcm::Stitch(ByteSpan piece, [[maybe_unused]] bool encrypting) {
#if defined(__x86_64__)
    if (stitched_keys_) {
        const auto kernel = encrypting ? gcm::encrypt_x86 : gcm::decrypt_x86;
        return kernel(*stitched_keys_, hash_.KeyPowers(), hash_.Sum(), counter_.data(), piece);
    }
#endif
    return piece;
}

void Gcm::AddKeystream(ByteSpan data) {
    // Unlike that of CTR, this count wraps without a carry. An IV of another length than 12 bytes
    // can start it anywhere.
    cipher_->AddCounterKeystream(counter_.data(), data);
}

}  // namespace vexlo
