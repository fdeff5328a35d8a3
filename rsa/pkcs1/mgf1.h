#pragma once

#include "bignum/bignum.h"
#include "rsa/pkcs1/digests.h"

/// Octet strings and their masks. Cell 0 holds the last octet as RFC 8017 writes the string.
/// What does not fit the cells gives `rsa_bad_length` and changes nothing.
namespace vexlo {

/// Copies byte i to cell i, and raises the length to `count`.
crypto_status octets_from_bytes(const std::uint8_t* src, octet_string* os, std::uint32_t count);

/// Copies cell i to byte i, and writes a zero byte behind them.
crypto_status octets_to_bytes(const octet_string& os, std::uint8_t* out);

/// Sets `*mask` to MGF1 (B.2.1) of `seed`. Its cells from `mask_len` on keep their values.
[[nodiscard]] crypto_status mgf1_generate_mask(const octet_string& seed, std::uint32_t mask_len,
                                               octet_string* mask, hash_id hash);

namespace pkcs1 {

/// Adds MGF1 of `seed` to `target` by exclusive or. Both are in the standard's order.
void apply_mask(ByteView seed, ByteSpan target, hash_id hash);

}  // namespace pkcs1
}  // namespace vexlo
