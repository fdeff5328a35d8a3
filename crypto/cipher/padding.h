#pragma once

#include "crypto/base/types.h"

/// The padding of PKCS #7 (RFC 5652, 6.3): n bytes of the value n, at least one.
namespace vexlo {

/// Fills `block` behind its first `used` bytes, which are fewer than all.
void pkcs7_pad(ByteSpan block, std::size_t used);

/// The number of padding bytes in a last block, or 0 when it is not padded properly.
/// Takes the same time wherever the fault is.
[[nodiscard]] std::size_t pkcs7_padding_size(ByteView block);

}  // namespace vexlo
