/*
 * Builds an OpenSSL key from the numbers of a `Key`, runs RSA operations on it and writes it as
 * PEM. Each operation gets a new context from `Begin`, set up for the given `Scheme`; `Apply` then
 * runs it and trims the output, except for `Verify`, which has no output to trim. Failed setup
 * throws through `check`. A failed operation gives an empty optional, which `Decrypt` hands on and
 * `Encrypt` and `Sign` turn into an exception.
 */
#include "tests/rsa/OpenSslKey.h"

#include <functional>

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

namespace vexlo::test {
namespace {

// Tests for `<= 0` rather than `!= 1` because some calls return a length on success, such as
// `BN_hex2bn` and `X509_sign`, and others report errors as negative numbers.
void check(int result) {
    if (result <= 0) throw std::runtime_error("OpenSSL failed");
}

// The caller owns the result. The last three values are derived from the key: with p = 11, q = 5
// and d = 27 the exponents are 27 % 10 = 7 and 27 % 4 = 3, and the coefficient is 9, since 5 * 9 =
// 45 leaves 1 when divided by 11.
EVP_PKEY* to_openssl(const Key& key) {
    const std::pair<const char*, mpz_class> values[] = {
        {OSSL_PKEY_PARAM_RSA_N, key.n},
        {OSSL_PKEY_PARAM_RSA_E, key.e},
        {OSSL_PKEY_PARAM_RSA_D, key.d},
        {OSSL_PKEY_PARAM_RSA_FACTOR1, key.p},
        {OSSL_PKEY_PARAM_RSA_FACTOR2, key.q},
        {OSSL_PKEY_PARAM_RSA_EXPONENT1, key.d % (key.p - 1)},
        {OSSL_PKEY_PARAM_RSA_EXPONENT2, key.d % (key.q - 1)},
        {OSSL_PKEY_PARAM_RSA_COEFFICIENT1, power(key.q, -1, key.p)},
    };
    const std::shared_ptr<OSSL_PARAM_BLD> builder(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    // The builder keeps pointers to the numbers, not copies, so they must live until
    // `OSSL_PARAM_BLD_to_param` has run.
    std::vector<std::shared_ptr<BIGNUM>> numbers;
    for (const auto& [name, value] : values) {
        BIGNUM* converted = nullptr;
        check(BN_hex2bn(&converted, value.get_str(16).c_str()));
        // Ownership is taken before the next `check`, so a throw there does not leak the number.
        numbers.emplace_back(converted, BN_free);
        check(OSSL_PARAM_BLD_push_BN(builder.get(), name, converted));
    }
    const std::shared_ptr<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(builder.get()),
                                             OSSL_PARAM_free);
    const std::shared_ptr<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr),
                                                EVP_PKEY_CTX_free);
    EVP_PKEY* result = nullptr;
    check(EVP_PKEY_fromdata_init(context.get()));
    check(EVP_PKEY_fromdata(context.get(), &result, EVP_PKEY_KEYPAIR, params.get()));
    return result;
}

std::string written(const std::function<int(BIO*)>& write) {
    const std::shared_ptr<BIO> bio(BIO_new(BIO_s_mem()), BIO_free);
    check(write(bio.get()));
    char* text = nullptr;
    const std::size_t size = BIO_get_mem_data(bio.get(), &text);
    // `text` points into the BIO's own memory, so it is copied into the string before the BIO is
    // freed on return.
    return {text, size};
}

std::string private_pem(decltype(PEM_write_bio_PrivateKey) write, EVP_PKEY* key,
                        const char* password) {
    return written([&](BIO* bio) {
        // Without a password no cipher is given and the key is written in the clear. With no key
        // bytes and no callback, OpenSSL takes the last argument as a NUL-terminated password.
        return write(bio, key, password ? EVP_aes_128_cbc() : nullptr, nullptr, 0, nullptr,
                     const_cast<char*>(password));
    });
}

}  // namespace

OpenSslKey::OpenSslKey(const Key& key) : OpenSslKey(to_openssl(key)) {}

OpenSslKey::Context OpenSslKey::Begin(int (*start)(EVP_PKEY_CTX*), const Scheme& scheme) const {
    Context owner(EVP_PKEY_CTX_new(key_.get(), nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY_CTX* context = owner.get();
    // The order matters: the context must be initialised for its operation before it takes
    // settings, and the padding must be set first because OpenSSL accepts the salt length and the
    // OAEP options only under the matching padding.
    check(start(context));
    check(EVP_PKEY_CTX_set_rsa_padding(context, scheme.padding));
    if (start == EVP_PKEY_sign_init || start == EVP_PKEY_verify_init) {
        check(EVP_PKEY_CTX_set_signature_md(context, openssl_hash(scheme.hash)));
    }
    if (scheme.padding == RSA_PKCS1_PSS_PADDING) {
        check(EVP_PKEY_CTX_set_rsa_pss_saltlen(context, scheme.salt_length));
    }
    if (scheme.padding == RSA_PKCS1_OAEP_PADDING) {
        check(EVP_PKEY_CTX_set_rsa_oaep_md(context, openssl_hash(scheme.hash)));
    }
    if (!scheme.label.empty()) {
        // On success the context owns the label and frees it with OpenSSL's allocator, hence the
        // copy.
        check(EVP_PKEY_CTX_set0_rsa_oaep_label(context, OPENSSL_strdup(scheme.label.c_str()),
                                               scheme.label.size()));
    }
    return owner;
}

std::optional<Bytes> OpenSslKey::Apply(decltype(EVP_PKEY_sign) operation, const Context& context,
                                       ByteView input) const {
    Bytes output(EVP_PKEY_get_size(key_.get()));
    // Goes in as the room available and comes back as the length used. With a 2048-bit key there
    // is room for 256 bytes, and decrypting a 5-byte message cuts the output to 5.
    std::size_t size = output.size();
    // An empty view may hold a null pointer, so a valid address is passed instead, with length 0.
    const std::uint8_t* start = input.empty() ? output.data() : input.data();
    if (operation(context.get(), output.data(), &size, start, input.size()) <= 0) return {};
    output.resize(size);
    return output;
}

Bytes OpenSslKey::Encrypt(const Scheme& scheme, ByteView message) const {
    return Apply(EVP_PKEY_encrypt, Begin(EVP_PKEY_encrypt_init, scheme), message).value();
}

std::optional<Bytes> OpenSslKey::Decrypt(const Scheme& scheme, ByteView ciphertext) const {
    return Apply(EVP_PKEY_decrypt, Begin(EVP_PKEY_decrypt_init, scheme), ciphertext);
}

Bytes OpenSslKey::Sign(const Scheme& scheme, ByteView message) const {
    // `EVP_PKEY_sign` expects the finished digest, not the message, so the hashing is done here
    // with the scheme's hash.
    return Apply(EVP_PKEY_sign, Begin(EVP_PKEY_sign_init, scheme),
                 openssl_digest(scheme.hash, message))
        .value();
}

bool OpenSslKey::Verify(const Scheme& scheme, ByteView message, ByteView signature) const {
    const Bytes digest = openssl_digest(scheme.hash, message);
    // OpenSSL returns 0 for a wrong signature and may return a negative number for other errors;
    // both count as not verified.
    return EVP_PKEY_verify(Begin(EVP_PKEY_verify_init, scheme).get(), signature.data(),
                           signature.size(), digest.data(), digest.size()) == 1;
}

std::string OpenSslKey::PublicPem() const {
    return written([&](BIO* bio) { return PEM_write_bio_PUBKEY(bio, key_.get()); });
}

// Makes a bare self-signed certificate, valid for an hour from now, that serves to carry the
// public key. SHA-256 is used whatever scheme the key is tested with.
std::string OpenSslKey::CertificatePem() const {
    const std::shared_ptr<X509> certificate(X509_new(), X509_free);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
    check(X509_set_pubkey(certificate.get(), key_.get()));
    check(X509_sign(certificate.get(), key_.get(), EVP_sha256()));
    return written([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
}

std::string OpenSslKey::Pkcs8Pem(const char* password) const {
    return private_pem(PEM_write_bio_PrivateKey, key_.get(), password);
}

std::string OpenSslKey::TraditionalPem(const char* password) const {
    // Same arguments as `Pkcs8Pem`, but the writer uses the key type's own older format, which for
    // RSA is PKCS #1.
    return private_pem(PEM_write_bio_PrivateKey_traditional, key_.get(), password);
}

}  // namespace vexlo::test
