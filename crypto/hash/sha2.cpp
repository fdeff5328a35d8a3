/*
 * Offers SHA-256, SHA-384 and SHA-512 as plain functions over messages, files and HMAC, with the
 * single-block compression beside them. Where the length comes as `bits`, `with_sha2` hands a core
 * to a lambda that does the work, so one body serves each digest length. The `Compress` functions
 * choose a kernel by the features of the processor.
 */
#include "crypto/hash/sha2.h"

#include "crypto/base/cpu.h"
#include "crypto/base/masks.h"
#include "crypto/hash/forms.h"
#include "crypto/hash/kernels/sha2_kernels.h"

namespace vexlo {
namespace {

// `digest` takes its core by value, so the caller's core stays fresh.
template <class Core>
crypto_status hash_with(const Core& core, ByteView message, std::uint8_t* output) {
    hashing::digest(core, message, {output, Core::digest_size});
    return status::ok;
}

}  // namespace

void sha2::Algorithm256::Compress(std::uint32_t* state, ByteView blocks, const std::uint32_t* k) {
#if defined(__x86_64__)
    if (cpu::has(cpu::sha256)) return compress_x86(state, blocks, k);
#elif defined(VEXLO_SHA256_ARMV8)
    if (cpu::has(cpu::sha256)) return compress_armv8(state, blocks, k);
#endif
    compress_portable(state, blocks, k);
}

void sha2::Algorithm512::Compress(std::uint64_t* state, ByteView blocks, const std::uint64_t* k) {
#if defined(__x86_64__)
    // The kernel schedules with AVX2 and runs its rounds with RORX from BMI2, so neither feature
    // is enough alone.
    if (cpu::has(cpu::avx2 | cpu::bmi2)) return compress_avx2(state, blocks, k);
#endif
    compress_portable(state, blocks, k);
}

crypto_status sha2_hash(const std::uint8_t* message, std::size_t length, std::uint32_t bits,
                        std::uint8_t* output) {
    // A null message is refused here even when its length is zero, whereas `hmac_sha2` accepts
    // that pair.
    if (!message || !output) return status::sha2_null_pointer;
    return with_sha2(bits, [&](const auto& core) {
        return hash_with(core, {message, length}, output);
    });
}

crypto_status sha256_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* output) {
    return hash_with(Sha256(), {message, length}, output);
}

crypto_status sha384_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* output) {
    return hash_with(Sha384(), {message, length}, output);
}

crypto_status sha512_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* output) {
    return hash_with(Sha512(), {message, length}, output);
}

crypto_status sha2_hash_file(const char* path, std::uint32_t bits, std::uint8_t* output) {
    return with_sha2(bits, [&](const auto& core) {
        if (!path || !output) return status::sha2_null_pointer;
        return hashing::digest_file(core, path, {output, core.digest_size})
                   ? status::ok
                   : status::sha2_file_unreadable;
    });
}

crypto_status sha256_hash_file(const char* path, std::uint8_t* output) {
    return sha2_hash_file(path, 256, output);
}

crypto_status sha384_hash_file(const char* path, std::uint8_t* output) {
    return sha2_hash_file(path, 384, output);
}

crypto_status sha512_hash_file(const char* path, std::uint8_t* output) {
    return sha2_hash_file(path, 512, output);
}

crypto_status hmac_sha2(const std::uint8_t* message, std::size_t message_length,
                        const std::uint8_t* key, std::size_t key_length, std::uint32_t bits,
                        std::uint8_t* output) {
    return with_sha2(bits, [&](const auto& core) {
        // An empty message or key may come as a null pointer; `output` may not.
        if (!output || (!message && message_length > 0) || (!key && key_length > 0)) {
            return status::sha2_null_pointer;
        }
        // The block size decides when a key is hashed first: a key of 100 bytes is hashed for
        // SHA-256, whose block is 64 bytes, but used as it is for SHA-512, whose block is 128.
        hashing::hmac(core, core.block_size, {key, key_length}, {message, message_length},
                      {output, core.digest_size});
        return status::ok;
    });
}

crypto_status hmac_sha2_verify(const std::uint8_t* message, std::size_t message_length,
                               const std::uint8_t* key, std::size_t key_length, std::uint32_t bits,
                               const std::uint8_t* tag) {
    // Sized for the longest digest, so it holds the MAC for each of the lengths; with 256 bits
    // only the first 32 bytes are filled and compared.
    Wiped<std::array<std::uint8_t, Sha512::digest_size>> mac;
    const crypto_status code =
        hmac_sha2(message, message_length, key, key_length, bits, mac.data());
    // Leaving here means that `bits` / 8 serves as a length only after `hmac_sha2` has succeeded,
    // and that `tag` is not read before then.
    if (code != status::ok) return code;
    return ct::equal({mac.data(), bits / 8}, {tag, bits / 8}) ? status::ok
                                                              : status::sha2_hmac_mismatch;
}

// `k` must have room for 64 words. The result is the table that `sha256_compress` expects.
void sha256_init_k(std::uint32_t* k) {
    std::ranges::copy(sha2::k256, k);
}

// `k` must have room for 80 words, and serves `sha384_compress` and `sha512_compress` alike.
void sha512_init_k(std::uint64_t* k) {
    std::ranges::copy(sha2::k512, k);
}

// Folds exactly one block of 64 bytes into the eight words of `state`, in place. Padding and the
// initial state are left to the caller.
void sha256_compress(const std::uint8_t* block, const std::uint32_t* k, std::uint32_t* state) {
    sha2::Algorithm256::Compress(state, {block, Sha256::block_size}, k);
}

// SHA-384 differs from SHA-512 only in its initial state and in the cut of its digest, so the
// compression is the same.
void sha384_compress(const std::uint8_t* block, const std::uint64_t* k, std::uint64_t* state) {
    sha512_compress(block, k, state);
}

// `block` is 128 bytes long, and `state` holds eight 64-bit words in the order a to h.
void sha512_compress(const std::uint8_t* block, const std::uint64_t* k, std::uint64_t* state) {
    sha2::Algorithm512::Compress(state, {block, Sha512::block_size}, k);
}

}  // namespace vexlo
