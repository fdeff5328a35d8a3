/*
 * Gets digests and MACs from OpenSSL's EVP functions, and runs routines that write to a raw
 * pointer on buffers filled with a known byte. A failing call or a stray write is recorded as a
 * failed expectation, not thrown, so the calling test goes on and still gets a result.
 */
#include "tests/crypto/hash/peer.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

namespace vexlo::test {
namespace {

constexpr std::uint8_t filler = 0xA5;
// The number of bytes watched behind the output; a write further on than that is not noticed here.
constexpr std::size_t guard_size = 200;

Bytes openssl_mac(const char* name, const char* digest, const OSSL_PARAM* parameters, ByteView key,
                  ByteView message, std::size_t size) {
    const std::uint8_t* key_bytes = key.empty() ? &filler : key.data();  // Null means "no key yet".
    Bytes mac(size);
    EXPECT_TRUE(EVP_Q_mac(nullptr, name, nullptr, digest, parameters, key_bytes, key.size(),
                          message.data(), message.size(), mac.data(), mac.size(), &size));
    // `size` now holds the length OpenSSL wrote, which for HMAC can be less than the buffer: 32 of
    // 64 bytes with SHA-256.
    mac.resize(size);
    return mac;
}

}  // namespace

Bytes openssl_digest(const std::string& algorithm, ByteView message, std::size_t size) {
    const EVP_MD* method = EVP_get_digestbyname(algorithm.c_str());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    Bytes digest(size);
    EXPECT_TRUE(EVP_DigestInit(context, method));
    EXPECT_TRUE(EVP_DigestUpdate(context, message.data(), message.size()));
    // An XOF is told how much to write. A plain hash writes its own full length, so `size` must
    // match that.
    if (EVP_MD_get_flags(method) & EVP_MD_FLAG_XOF) {
        EXPECT_TRUE(EVP_DigestFinalXOF(context, digest.data(), size));
    } else {
        EXPECT_TRUE(EVP_DigestFinal(context, digest.data(), nullptr));
    }
    EVP_MD_CTX_free(context);
    return digest;
}

Bytes openssl_hmac(const std::string& algorithm, ByteView key, ByteView message) {
    return openssl_mac("HMAC", algorithm.c_str(), nullptr, key, message, EVP_MAX_MD_SIZE);
}

Bytes openssl_kmac(const std::string& algorithm, ByteView key, ByteView message, ByteView custom,
                   std::size_t size) {
    // The array keeps pointers to `size` and to the customisation, so both must last until the MAC
    // is computed.
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_octet_string(OSSL_MAC_PARAM_CUSTOM,
                                          const_cast<std::uint8_t*>(custom.data()), custom.size()),
        OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
        OSSL_PARAM_construct_end(),
    };
    return openssl_mac(algorithm.c_str(), nullptr, parameters, key, message, size);
}

Bytes output_of(std::size_t size, const Routine& routine) {
    Bytes output(size + guard_size, filler);
    EXPECT_EQ(routine(output.data()), status::ok);
    // The guard must be compared before the resize below cuts it off.
    EXPECT_EQ(Bytes(output.end() - guard_size, output.end()), Bytes(guard_size, filler));
    output.resize(size);
    return output;
}

crypto_status refusal_of(const Routine& routine) {
    Bytes output(guard_size, filler);
    const crypto_status code = routine(output.data());
    EXPECT_EQ(output, Bytes(guard_size, filler));
    return code;
}

}  // namespace vexlo::test
