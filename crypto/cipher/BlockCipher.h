#pragma once

#include "crypto/base/types.h"

namespace vexlo {

/// A block cipher under one key, which it wipes when it is destroyed. These three operations are
/// all that a kernel has to make fast: the modes of modes.h are built on them.
/// Each works in place, on a whole number of blocks.
class BlockCipher {
public:
    static constexpr std::size_t max_block_size = 16;

    virtual ~BlockCipher() = default;

    [[nodiscard]] virtual std::size_t BlockSize() const = 0;

    /// Each block by itself, which is ECB.
    virtual void Encrypt(ByteSpan blocks) const = 0;
    virtual void Decrypt(ByteSpan blocks) const = 0;

    /// Adds the previous result to each block before encrypting it, which is CBC. The block at
    /// `chain` stands for the result before the first, and receives the last.
    virtual void EncryptChained(std::uint8_t* chain, ByteSpan blocks) const = 0;
};

}  // namespace vexlo
