#pragma once

#include "bignum/number.h"

/// Numbers as strings of bytes, always least significant first. No routine here touches a sign.
namespace vexlo {

inline constexpr std::uint32_t octets_max_length = 1100;

/// The byte string of the PKCS #1 encodings. Its last octet in RFC 8017 is cell 0 here.
struct octet_string {
    /// One octet in each. Cells at and above `length` are zero.
    std::uint16_t cells[octets_max_length] = {};
    std::uint32_t length = 0;
};

/// Makes `*os` a string of `n` zeros.
crypto_status octets_init(octet_string* os, std::uint32_t n);

crypto_status octets_copy(const octet_string& src, octet_string* dst);

/// The result has the greater length; the shorter operand counts as padded with zeros.
crypto_status octets_xor(const octet_string& a, const octet_string& b, octet_string* out);

/// I2OSP(v, 4) into four cells that are already zero: cell 1 and cell 3 are written only for an
/// octet that is not zero, and no cell above the highest such octet is.
crypto_status octets_from_u32(std::uint16_t* cells, std::uint32_t v);

/// a / b rounded up; 0 when b is 0.
[[nodiscard]] constexpr std::uint32_t bn_ceil_div_u32(std::uint32_t a, std::uint32_t b) {
    return b == 0 ? 0 : a / b + (a % b != 0);
}

/// OS2IP into the low digits of `*x`, whose count grows if it must. Higher digits stay.
[[nodiscard]] crypto_status bn_from_octets(const octet_string& os, bn_number* x);

/// I2OSP. A string too short for the counted digits of `x` grows to four cells for each.
/// Any other keeps its length, less one when its top cell comes out as zero.
[[nodiscard]] crypto_status bn_to_octets(const bn_number& x, octet_string* os);

/// Writes into 4 * `count` bytes that are already zero: the leading zero bytes of each digit are
/// skipped, all but its lowest.
crypto_status bn_to_bytes(const bn_number& x, std::uint8_t* out);

/// Fills the low `digits` of a `bn_number` from `n` bytes, at most 1,088. Higher digits stay.
[[nodiscard]] crypto_status bn_from_bytes(const std::uint8_t* in, std::uint32_t* digits,
                                          std::uint32_t n);

}  // namespace vexlo
