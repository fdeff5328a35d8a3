#pragma once

#include "crypto/base/types.h"

namespace vexlo {

/// A block cipher under one key, which it wipes when it is destroyed. The three pure operations
/// are all that a kernel has to make fast: the modes of modes.h are built on them. A kernel may
/// also run the counter itself, and save the passes over memory that the modes make.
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

    /// Adds to `data`, whose last block may be partial, the encryption of the 16-byte counter
    /// blocks from `counter` on, and leaves the next block there. The last four bytes count, most
    /// significant first, and wrap without a carry into the others. For blocks of 16 bytes.
    virtual void AddCounterKeystream(std::uint8_t* counter, ByteSpan data) const;
};

}  // namespace vexlo
