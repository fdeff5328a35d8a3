#include "crypto/aes/Gcm.h"

#include "crypto/base/endian.h"
#include "crypto/base/masks.h"
#include "crypto/cipher/bytes.h"
#include "crypto/cipher/modes.h"

namespace vexlo {
namespace {

/// The counter block is this many fixed bytes, and a count of 32 bits.
constexpr std::size_t fixed_size = 12;

Wiped<Gcm::Block> hash_key(const BlockCipher& cipher) {
    Wiped<Gcm::Block> block;
    cipher.Encrypt(block);
    return block;
}

/// Closes a copy of `hash` with the two lengths in bits.
Wiped<Gcm::Block> finish(Ghash hash, std::uint64_t first_size, std::uint64_t second_size) {
    Gcm::Block lengths;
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
    if (iv.size() == fixed_size) {
        std::copy(iv.begin(), iv.end(), counter_.begin());
        counter_.back() = 1;
    } else {
        Ghash iv_hash = hash_;
        iv_hash.Update(iv);
        counter_ = finish(iv_hash, 0, iv.size());
    }
    AddKeystream(tag_mask_);
    hash_.Update(additional_data);
}

crypto_status Gcm::Encrypt(ByteSpan piece) {
    if (const crypto_status failure = Count(piece)) return failure;
    AddKeystream(piece);
    hash_.Update(piece);
    return status::ok;
}

crypto_status Gcm::Decrypt(ByteSpan piece) {
    if (const crypto_status failure = Authenticate(piece)) return failure;
    AddKeystream(piece);
    return status::ok;
}

crypto_status Gcm::Authenticate(ByteView piece) {
    if (const crypto_status failure = Count(piece)) return failure;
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
    if (piece.size() > max_size - size_) return status::gcm_message_too_long;
    size_ += piece.size();
    return status::ok;
}

void Gcm::AddKeystream(ByteSpan data) {
    // Unlike that of CTR, this count wraps without a carry. An IV of another length than 12 bytes
    // can start it anywhere.
    while (!data.empty()) {
        const Wiped<Block> before = counter_;
        const std::uint64_t blocks_to_wrap =
            (std::uint64_t{1} << 32) - load_be<std::uint32_t>(&counter_[fixed_size]);
        const auto run = std::min<std::uint64_t>(data.size(), blocks_to_wrap * sizeof(Block));
        ctr_crypt(*cipher_, counter_.data(), take(data, run));
        std::copy_n(before.begin(), fixed_size, counter_.begin());
    }
}

}  // namespace vexlo
