#pragma once

#include <memory>

#include "crypto/aes/Ghash.h"
#include "crypto/base/status.h"
#include "crypto/cipher/BlockCipher.h"

namespace vexlo {

namespace aes {
struct Schedule;
}

/// One message in Galois/Counter Mode (SP 800-38D). It is passed in pieces, which are worked in
/// place; only the last may end within a block. A piece that would take the message beyond
/// `max_size` is left alone and gives `status::gcm_message_too_long`.
///
/// Constant-time, except that the time may tell whether the counter wrapped.
class Gcm {
public:
    using Block = Ghash::Block;

    static constexpr std::size_t tag_size = 16;
    /// Beyond this the 32-bit counter would repeat.
    static constexpr std::uint64_t max_size = (std::uint64_t{1} << 36) - 32;

    /// `cipher` has blocks of 16 bytes; `iv` is not empty.
    Gcm(std::shared_ptr<const BlockCipher> cipher, ByteView iv, ByteView additional_data);

    [[nodiscard]] crypto_status Encrypt(ByteSpan piece);
    /// The plaintext must not be trusted or handed on until `Verify` gives 0.
    [[nodiscard]] crypto_status Decrypt(ByteSpan piece);
    /// In place of `Decrypt`, for a message that is only verified.
    [[nodiscard]] crypto_status Authenticate(ByteView piece);

    /// The tag of the message so far. Publish only one: two reveal the hash key.
    [[nodiscard]] Wiped<Block> Tag() const;
    /// Gives 0 or `status::gcm_tag_mismatch`, in constant time.
    [[nodiscard]] crypto_status Verify(ByteView tag) const;

private:
    [[nodiscard]] crypto_status Count(ByteView piece);
    void AddKeystream(ByteSpan data);
    /// Runs the keystream and the hash at once over as much of `piece` as a kernel can, and gives
    /// the rest.
    [[nodiscard]] ByteSpan Stitch(ByteSpan piece, bool encrypting);

    std::shared_ptr<const BlockCipher> cipher_;
    /// The cipher's keys, where a kernel can stitch.
    const aes::Schedule* stitched_keys_ = nullptr;
    Ghash hash_;
    Wiped<Block> counter_;
    Wiped<Block> tag_mask_;
    std::uint64_t additional_size_;
    std::uint64_t size_ = 0;
};

}  // namespace vexlo
