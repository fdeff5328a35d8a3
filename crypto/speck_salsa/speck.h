#pragma once

#include <memory>

#include "crypto/cipher/BlockCipher.h"

namespace vexlo {

/// SPECK (Beaulieu et al., 2013) with blocks of two words; null unless the word size and the number
/// of words in `key` are one of its ten pairs. Bytes are ordered as in the designers'
/// implementation guide: words are little-endian, and the paper's last word comes first.
/// Constant-time.
[[nodiscard]] std::unique_ptr<BlockCipher> make_speck(std::size_t word_bits, ByteView key);

}  // namespace vexlo
