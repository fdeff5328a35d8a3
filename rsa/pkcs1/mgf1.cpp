/*
 * Builds masks by hashing a seed followed by a running counter. The hashing is all in
 * `apply_mask`, which works on bytes in the standard's order; `mgf1_generate_mask` reverses its
 * cells into that order and back. The two copying functions keep the order of the cells.
 */
#include "rsa/pkcs1/mgf1.h"

#include <algorithm>

#include "crypto/base/endian.h"

namespace vexlo {

crypto_status octets_from_bytes(const std::uint8_t* src, octet_string* os, std::uint32_t count) {
    if (count > octets_max_length) return status::rsa_bad_length;
    std::copy_n(src, count, os->cells);
    // A shorter copy does not shorten the string: 8 bytes put into a length of 20 leave 20.
    os->length = std::max(os->length, count);
    return status::ok;
}

crypto_status octets_to_bytes(const octet_string& os, std::uint8_t* out) {
    if (os.length > octets_max_length) return status::rsa_bad_length;
    *std::copy_n(os.cells, os.length, out) = 0;
    return status::ok;
}

crypto_status mgf1_generate_mask(const octet_string& seed, std::uint32_t mask_len,
                                 octet_string* mask, hash_id hash) {
    if (seed.length > octets_max_length || mask_len > octets_max_length)
        return status::rsa_bad_length;
    Wiped<std::array<std::uint8_t, octets_max_length>> seed_bytes, mask_bytes;
    std::reverse_copy(seed.cells, seed.cells + seed.length, seed_bytes.begin());
    // The target is still zeros, so the exclusive or leaves the bare mask in it.
    pkcs1::apply_mask({seed_bytes.data(), seed.length}, {mask_bytes.data(), mask_len}, hash);
    std::reverse_copy(mask_bytes.begin(), mask_bytes.begin() + mask_len, mask->cells);
    mask->length = mask_len;
    return status::ok;
}

void pkcs1::apply_mask(ByteView seed, ByteSpan target, hash_id hash) {
    // With SHA-256, 70 bytes take counters 0, 1 and 2 for 32, 32 and 6 bytes.
    for (std::uint32_t counter = 0; !target.empty(); ++counter) {
        std::uint8_t counter_bytes[4];
        store_be(counter, counter_bytes);
        const Digest mask = digest_of(hash, {seed, counter_bytes});
        const std::size_t count = std::min(target.size(), mask.size);
        for (std::size_t i = 0; i < count; ++i) target[i] ^= mask.bytes[i];
        target = target.subspan(count);
    }
}

}  // namespace vexlo
