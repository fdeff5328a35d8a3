/*
 * Packs bytes four to a digit, lowest first, and unpacks them again; storing beyond a number's
 * count gives zeros, so a short number fills a wide buffer.
 */
#include "rsa/numbers.h"

#include <algorithm>

namespace vexlo {

void load_number(ByteView bytes, bn_number* x) {
    const std::uint32_t count = bn_ceil_div_u32(bytes.size(), 4);
    if (x->count < count) bn_resize(x, count);
    std::fill_n(x->digits, count, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Byte 5 goes to digit 1, shifted left by 8.
        x->digits[i / 4] |= std::uint32_t{bytes[i]} << 8 * (i % 4);
    }
}

void store_number(const bn_number& x, ByteSpan bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = digit_of(x, i / 4) >> 8 * (i % 4);
}

}  // namespace vexlo
