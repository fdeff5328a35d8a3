/*
 * Moves numbers between digit records and two byte forms: strings with one octet in each 16-bit
 * cell, and plain bytes. Both readers share `pack_digits`. `bn_to_bytes` and `octets_from_u32`
 * share a writer that skips high zero octets and so counts on a zeroed target, while
 * `bn_to_octets` writes every octet of the counted digits.
 */
#include "bignum/octets.h"

#include <algorithm>

#include "bignum/limbs/records.h"

namespace vexlo {
namespace {

constexpr std::uint32_t digit_bytes = bn_digit_bits / 8;

template <class Octet>
void pack_digits(const Octet* octets, std::uint32_t length, std::uint32_t* digits) {
    // The loop below only sets bits, so its digits must start at zero. Five octets clear two
    // digits, and octet 4 becomes the low byte of digit 1.
    std::fill_n(digits, bn_ceil_div_u32(length, digit_bytes), 0);
    for (std::uint32_t i = 0; i < length; ++i) {
        // The mask drops the upper half of a 16-bit cell. Being unsigned, it also keeps a shift by
        // 24 from overflowing an `int`.
        digits[i / digit_bytes] |= (octets[i] & 0xFFU) << i % digit_bytes * 8;
    }
}

/// Writes the lowest octet of `value`, and the others as far as the highest that is not zero.
template <class Octet>
void write_significant_octets(std::uint32_t value, Octet* octets) {
    // Testing at the end gets the lowest octet written even for 0. For 0x00010002 it writes 2, 0,
    // 1 and leaves the fourth place alone.
    do {
        *octets++ = value & 0xFF;
        value >>= 8;
    } while (value != 0);
}

}  // namespace

crypto_status octets_init(octet_string* os, std::uint32_t n) {
    if (!os) return status::null_pointer;
    if (n > octets_max_length) return status::result_too_long;
    *os = {.length = n};
    return status::ok;
}

crypto_status octets_copy(const octet_string& src, octet_string* dst) {
    if (!dst) return status::null_pointer;
    *dst = src;
    return status::ok;
}

crypto_status octets_xor(const octet_string& a, const octet_string& b, octet_string* out) {
    if (!out) return status::null_pointer;
    const std::uint32_t length = std::max(a.length, b.length);
    if (length > octets_max_length) return status::result_too_long;
    // Runs over all cells to zero those past the result. The length is set only afterwards, so
    // `out` may be one of the operands.
    for (std::uint32_t i = 0; i < octets_max_length; ++i) {
        out->cells[i] = (i < a.length ? a.cells[i] : 0) ^ (i < b.length ? b.cells[i] : 0);
    }
    out->length = length;
    return status::ok;
}

crypto_status octets_from_u32(std::uint16_t* cells, std::uint32_t v) {
    if (!cells) return status::null_pointer;
    // For 0x00050000 cell 0 gets 0 and cell 2 gets 5; cells 1 and 3 are left alone.
    if (v != 0) write_significant_octets(v & 0xFFFF, cells);
    if (v >> 16 != 0) write_significant_octets(v >> 16, cells + 2);
    return status::ok;
}

crypto_status bn_from_octets(const octet_string& os, bn_number* x) {
    const std::uint32_t count = bn_ceil_div_u32(os.length, digit_bytes);
    // Must precede the packing, because `bn_resize` zeroes the digits it adds. It also refuses a
    // null `x` and more than 272 digits: 1,100 octets would need 275, even if the top ones are
    // zero.
    if (const crypto_status failure = limbs::widen(x, count)) return failure;
    pack_digits(os.cells, os.length, x->digits);
    return status::ok;
}

crypto_status bn_to_octets(const bn_number& x, octet_string* os) {
    if (!os) return status::null_pointer;
    if (os->length > octets_max_length) return status::result_too_long;
    // At most 1,088, which fits the cells.
    const std::uint32_t filled = limbs::counted_digits(x) * digit_bytes;
    for (std::uint32_t i = 0; i < filled; ++i) {
        os->cells[i] = x.digits[i / digit_bytes] >> i % digit_bytes * 8 & 0xFF;
    }
    if (os->length < filled) {
        os->length = filled;
    } else if (os->length > 0) {
        std::fill(os->cells + filled, os->cells + os->length, 0);
        // Drops a single zero cell, not all of them: two counted digits in a string of 10 clear
        // cells 8 and 9 and leave length 9. The test for a length above 0 keeps the index from
        // wrapping.
        os->length -= os->cells[os->length - 1] == 0;
    }
    return status::ok;
}

crypto_status bn_to_bytes(const bn_number& x, std::uint8_t* out) {
    const std::uint32_t count = limbs::counted_digits(x);
    if (!out && count > 0) return status::null_pointer;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each digit starts at its own multiple of 4, however few bytes the one before it wrote.
        write_significant_octets(x.digits[i], out + i * digit_bytes);
    }
    return status::ok;
}

crypto_status bn_from_bytes(const std::uint8_t* in, std::uint32_t* digits, std::uint32_t n) {
    if (!digits || (!in && n > 0)) return status::null_pointer;
    if (n > bn_max_digits * digit_bytes) return status::result_too_long;
    // The count is not within reach here, so the caller sets it, as `bn_random_digits` does
    // through `bn_init`.
    pack_digits(in, n, digits);
    return status::ok;
}

}  // namespace vexlo
