// EM = 00 01 PS 00 T, where PS is at least eight bytes FF and T is the DigestInfo of the message.

#include <algorithm>

#include "crypto/base/masks.h"
#include "rsa/pkcs1/Block.h"
#include "rsa/pkcs1/encodings.h"

namespace vexlo {
namespace {

using namespace pkcs1;

constexpr std::size_t least_overhead = 11;

/// The DER of a DigestInfo up to its digest (RFC 8017, 9.2, note 1).
std::string_view digest_info_prefix(hash_id hash) {
    using namespace std::string_view_literals;
    switch (hash) {
        case hash_sha1: return "\x30\x21\x30\x09\x06\x05\x2b\x0e\x03\x02\x1a\x05\x00\x04\x14"sv;
        case hash_sha256:
            return "\x30\x31\x30\x0d\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01\x05\x00\x04\x20"sv;
        case hash_sha384:
            return "\x30\x41\x30\x0d\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x02\x05\x00\x04\x30"sv;
        default:
            return "\x30\x51\x30\x0d\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x03\x05\x00\x04\x40"sv;
    }
}

}  // namespace

crypto_status pkcs1_emsa_v15_encode(const std::uint8_t* message, std::uint32_t message_length,
                                    std::uint32_t em_len, bn_number* encoded, hash_id hash) {
    const std::string_view prefix = digest_info_prefix(hash);
    const std::size_t t_len = prefix.size() + digest_size(hash);
    if (em_len > Block::capacity || em_len < t_len + least_overhead) return status::rsa_bad_length;

    Block block(em_len);
    const ByteSpan em = block.Bytes();
    em[1] = 0x01;
    std::ranges::fill(em.subspan(2, em_len - t_len - 3), 0xFF);
    const auto digest_place = std::ranges::copy(prefix, em.last(t_len).begin()).out;
    std::ranges::copy(digest_of_reversed(hash, {message, message_length}).View(), digest_place);
    block.Write(encoded);
    return status::ok;
}

// Comparing whole blocks leaves a forger none of the slack that parsing the DigestInfo would.
crypto_status pkcs1_emsa_v15_verify(const std::uint8_t* message, std::uint32_t message_length,
                                    const bn_number& encoded, std::uint32_t em_len, hash_id hash) {
    bn_number expected;
    if (const crypto_status failure =
            pkcs1_emsa_v15_encode(message, message_length, em_len, &expected, hash))
        return failure;
    std::uint32_t difference = 0;
    for (std::uint32_t i = 0; i < bn_max_digits; ++i) {
        difference = ct::barrier(difference | (digit_of(encoded, i) ^ expected.digits[i]));
    }
    return difference == 0 ? status::ok : status::rsa_signature_mismatch;
}

}  // namespace vexlo
