#pragma once

#include <optional>

#include <openssl/rsa.h>

#include "tests/rsa/keys.h"

namespace vexlo::test {

struct Scheme {
    int padding;  ///< One of OpenSSL's `RSA_..._PADDING`.
    hash_id hash = hash_sha256;
    std::string label = {};
    int salt_length = 20;
};

/// The second opinion. All bytes are in the order of RFC 8017, most significant first.
class OpenSslKey {
public:
    explicit OpenSslKey(const Key& key);
    /// Takes over a key of any type.
    explicit OpenSslKey(EVP_PKEY* key) : key_(key, EVP_PKEY_free) {}

    Bytes Encrypt(const Scheme& scheme, ByteView message) const;
    std::optional<Bytes> Decrypt(const Scheme& scheme, ByteView ciphertext) const;
    Bytes Sign(const Scheme& scheme, ByteView message) const;
    bool Verify(const Scheme& scheme, ByteView message, ByteView signature) const;

    std::string PublicPem() const;
    std::string CertificatePem() const;
    /// Encrypted when there is a password.
    std::string Pkcs8Pem(const char* password = nullptr) const;
    std::string TraditionalPem(const char* password = nullptr) const;

private:
    using Context = std::shared_ptr<EVP_PKEY_CTX>;

    Context Begin(int (*start)(EVP_PKEY_CTX*), const Scheme& scheme) const;
    std::optional<Bytes> Apply(decltype(EVP_PKEY_sign) operation, const Context& context,
                               ByteView input) const;

    std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace vexlo::test
