#pragma once

#include <memory>

#include "crypto/cipher/BlockCipher.h"

namespace vexlo {

inline constexpr std::size_t aes_block_size = 16;

/// AES (FIPS 197) on the best kernel that the processor has; null unless `key` has 16, 24 or 32
/// bytes. In no kernel does a branch or an address depend on the key or the data.
[[nodiscard]] std::unique_ptr<BlockCipher> make_aes(ByteView key);

}  // namespace vexlo
