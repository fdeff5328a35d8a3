/*
 * Writes block padding and measures it again, the measuring without a branch on the bytes.
 */
#include "crypto/cipher/padding.h"

#include <algorithm>

#include "crypto/base/masks.h"

namespace vexlo {

void pkcs7_pad(ByteSpan block, std::size_t used) {
    const ByteSpan padding = block.subspan(used);
    std::fill(padding.begin(), padding.end(), static_cast<std::uint8_t>(padding.size()));
}

std::size_t pkcs7_padding_size(ByteView block) {
    const std::size_t claimed = block.back();
    std::size_t wrong = ct::is_less(block.size(), claimed);
    for (std::size_t back = 0; back < block.size(); ++back) {
        // For a last byte of 3, only back 0, 1 and 2 count; the others are read too, but masked
        // out.
        wrong |= ct::is_less(back, claimed) & (block[block.size() - 1 - back] ^ claimed);
    }
    return claimed & ct::is_zero(wrong);
}

}  // namespace vexlo
