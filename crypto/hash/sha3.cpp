/*
 * Maps each public SHA-3, SHAKE and HMAC call to a `Sponge` with the right capacity and one of the
 * shared drivers in `hashing`. The calls that return a status check their sizes before a `Sponge`
 * is built or a length is derived from them. The verify functions compute the HMAC again through
 * the public function that makes it, then compare. Nothing is kept from one call to the next.
 */
#include "crypto/hash/sha3.h"

#include <new>

#include "crypto/base/masks.h"
#include "crypto/hash/forms.h"

namespace vexlo {
namespace {

// One block size for both versions, although their rates differ: (1600 - 256) / 8 = 168 bytes for
// version 256, but (1600 - 512) / 8 = 136 for version 512. Changing it changes the tags that
// `hmac_shake` gives.
constexpr std::size_t shake_hmac_block_size = 168;
// Stops the build if the block ever outgrows the largest one that `hashing` allows for an HMAC.
static_assert(shake_hmac_block_size <= hashing::max_hmac_block_size);

// Only a view, so the caller must own that many bytes. `bits` must not be negative: -8 / 8 is -1,
// which the cast turns into an enormous length. Bits beyond the last whole byte are dropped, so
// 260 gives 32 bytes.
ByteSpan bytes_at(std::uint8_t* output, int bits) {
    return {output, static_cast<std::size_t>(bits / 8)};
}

// Does not check `bits`; callers pass a literal size or one that `is_sha3_size` has accepted.
void sha3(int bits, ByteView input, std::uint8_t* output) {
    hashing::digest(Sponge::Sha3(bits), input, bytes_at(output, bits));
}

// The version is tested first, so a call that is wrong in both gets `status::sha3_bad_version`.
crypto_status check_shake(int output_bits, int version) {
    if (!is_shake_version(version)) return status::sha3_bad_version;
    return output_bits < 0 ? status::sha3_bad_size : status::ok;
}

crypto_status hash_file(const Sponge& sponge, const char* path, ByteSpan output) {
    return hashing::digest_file(sponge, path, output) ? status::ok : status::sha3_file_unreadable;
}

/// Has `compute` write an HMAC of `bits`, and compares it with `tag`.
template <class Compute>
crypto_status verify(const std::uint8_t* tag, int bits, const Compute& compute) {
    // Allocating the buffer can throw, and the callers report by status, so the exception is
    // turned into one here.
    try {
        SecretBytes mac(bits / 8);
        // Any status other than zero counts as a failure and is returned before the comparison, so
        // a half-made HMAC is not compared.
        if (const crypto_status failure = compute(mac.data())) return failure;
        // The tag comes without a length and is taken to be as long as the HMAC: for 256 bits, 32
        // bytes are read from `tag`.
        return ct::equal(mac, {tag, mac.size()}) ? status::ok : status::sha3_hmac_mismatch;
    } catch (const std::bad_alloc&) {
        return status::sha3_out_of_memory;
    }
}

}  // namespace

void keccak_sponge(std::uint32_t rate, std::uint32_t capacity, const std::uint8_t* input,
                   std::uint64_t input_length, std::uint8_t suffix, std::uint8_t* output,
                   std::uint64_t output_length) {
    // The capacity must pass first: the subtraction is unsigned and would wrap for a capacity
    // above 1600. A rate of 1088 with a capacity of 512 passes, since 1600 - 512 = 1088.
    if (!Sponge::IsCapacity(capacity) || rate != Sponge::state_bits - capacity) return;
    // The caller's suffix goes in as given, while `Sponge::Sha3` and `Sponge::Shake` are asked for
    // by size alone.
    hashing::digest(Sponge(static_cast<int>(capacity), suffix), ByteView(input, input_length),
                    ByteSpan(output, output_length));
}

void sha3_224(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output) {
    sha3(224, {input, input_length}, output);
}

void sha3_256(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output) {
    sha3(256, {input, input_length}, output);
}

void sha3_384(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output) {
    sha3(384, {input, input_length}, output);
}

void sha3_512(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output) {
    sha3(512, {input, input_length}, output);
}

void shake128(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output,
              std::size_t output_length) {
    // `Shake` takes the capacity, which is twice the number in the function's name: 256 here and
    // 512 for `shake256`.
    hashing::digest(Sponge::Shake(256), {input, input_length}, {output, output_length});
}

void shake256(const std::uint8_t* input, std::size_t input_length, std::uint8_t* output,
              std::size_t output_length) {
    hashing::digest(Sponge::Shake(512), {input, input_length}, {output, output_length});
}

crypto_status sha3_hash(const std::uint8_t* input, std::size_t input_length, int bits,
                        std::uint8_t* output) {
    if (!is_sha3_size(bits)) return status::sha3_bad_size;
    sha3(bits, {input, input_length}, output);
    return status::ok;
}

crypto_status shake_hash(const std::uint8_t* input, std::size_t input_length, int output_bits,
                         int version, std::uint8_t* output) {
    if (const crypto_status failure = check_shake(output_bits, version)) return failure;
    // Here the length is in bits, unlike in `shake128` and `shake256`: 512 asks for 64 bytes.
    hashing::digest(Sponge::Shake(version), {input, input_length}, bytes_at(output, output_bits));
    return status::ok;
}

crypto_status sha3_file_hash(const char* path, int bits, std::uint8_t* output) {
    if (!path || !output) return status::sha3_null_pointer;
    if (!is_sha3_size(bits)) return status::sha3_bad_size;
    return hash_file(Sponge::Sha3(bits), path, bytes_at(output, bits));
}

crypto_status shake_file_hash(const char* path, int output_bits, int capacity,
                              std::uint8_t* output) {
    if (!path || !output) return status::sha3_null_pointer;
    if (output_bits < 0) return status::sha3_bad_size;
    // Wider than `check_shake`: a capacity of 448, which leaves a rate of 1152 bits or 144 bytes,
    // is accepted here but is no version for `shake_hash`.
    if (!Sponge::IsCapacity(capacity)) return status::sha3_bad_rate;
    return hash_file(Sponge::Shake(capacity), path, bytes_at(output, output_bits));
}

crypto_status hmac_sha3(const std::uint8_t* message, std::size_t message_length,
                        const std::uint8_t* key, std::size_t key_length, int bits,
                        std::uint8_t* output) {
    if (!is_sha3_size(bits)) return status::sha3_bad_size;
    const Sponge sponge = Sponge::Sha3(bits);
    // The HMAC block is the rate of the sponge, so it shrinks as the digest grows: 136 bytes for
    // 256 bits, 72 for 512. A key longer than the block is hashed first.
    hashing::hmac(sponge, sponge.Rate(), {key, key_length}, {message, message_length},
                  bytes_at(output, bits));
    return status::ok;
}

crypto_status hmac_shake(const std::uint8_t* message, std::size_t message_length,
                         const std::uint8_t* key, std::size_t key_length, int output_bits,
                         int version, std::uint8_t* output) {
    if (const crypto_status failure = check_shake(output_bits, version)) return failure;
    hashing::hmac(Sponge::Shake(version), shake_hmac_block_size, {key, key_length},
                  {message, message_length}, bytes_at(output, output_bits));
    return status::ok;
}

crypto_status hmac_sha3_verify(const std::uint8_t* message, std::size_t message_length,
                               const std::uint8_t* key, std::size_t key_length, int bits,
                               const std::uint8_t* tag) {
    // `hmac_sha3` checks this again, but `verify` sizes its buffer from `bits` before that call.
    if (!is_sha3_size(bits)) return status::sha3_bad_size;
    return verify(tag, bits, [&](std::uint8_t* mac) {
        return hmac_sha3(message, message_length, key, key_length, bits, mac);
    });
}

crypto_status hmac_shake_verify(const std::uint8_t* message, std::size_t message_length,
                                const std::uint8_t* key, std::size_t key_length, int output_bits,
                                int version, const std::uint8_t* tag) {
    if (const crypto_status failure = check_shake(output_bits, version)) return failure;
    // The lambda holds references to the parameters, which is enough because `verify` calls it
    // before returning.
    return verify(tag, output_bits, [&](std::uint8_t* mac) {
        return hmac_shake(message, message_length, key, key_length, output_bits, version, mac);
    });
}

}  // namespace vexlo
