#pragma once

#include "crypto/cipher/BlockCipher.h"

/// The modes of SP 800-38A that a `BlockCipher` does not run by itself. Each works in place and
/// advances the block at `iv` or `counter`, so that a message can be passed in pieces. Only the
/// last piece may end within a block.
namespace vexlo {

/// Takes whole blocks only.
void cbc_decrypt(const BlockCipher& cipher, std::uint8_t* iv, ByteSpan blocks);

void ofb_crypt(const BlockCipher& cipher, std::uint8_t* iv, ByteSpan data);

/// For blocks of 16 bytes. The whole block counts, most significant byte first.
void ctr_crypt(const BlockCipher& cipher, std::uint8_t* counter, ByteSpan data);

}  // namespace vexlo
