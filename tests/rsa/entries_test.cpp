#include <gtest/gtest.h>

#include "tests/rsa/OpenSslKey.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

/// The eight entries under one key, on bytes in the order of RFC 8017. A result is kept in `out`.
struct Entries {
    explicit Entries(const Key& key) : n(key.N()), e(key.E()), d(key.D()), bits(8 * key.Size()) {}

    crypto_status Encrypt(const Scheme& scheme, ByteView message) {
        const Bytes m = Buffer(message);
        out.assign(bits / 8, 0xAA);
        return Turned(scheme.padding == RSA_PKCS1_PADDING
                          ? rsa_encrypt_pkcs1_v15(m.data(), message.size(), out.data(), n.data(),
                                                  e.data(), bits, ct)
                          : rsa_encrypt_oaep(m.data(), message.size(), scheme.label.c_str(),
                                             out.data(), n.data(), e.data(), bits, ct,
                                             scheme.hash));
    }

    /// The message comes behind zeros, in k + 1 bytes.
    crypto_status Decrypt(const Scheme& scheme, ByteView ciphertext) {
        const Bytes c = reversed(ciphertext);
        out.assign(bits / 8 + 1, 0);
        return Turned(
            scheme.padding == RSA_PKCS1_PADDING
                ? rsa_decrypt_pkcs1_v15(c.data(), out.data(), n.data(), d.data(), bits, ct)
                : rsa_decrypt_oaep(c.data(), scheme.label.c_str(), out.data(), n.data(), d.data(),
                                   bits, ct, scheme.hash));
    }

    crypto_status Sign(const Scheme& scheme, ByteView message) {
        const Bytes m = Buffer(message);
        out.assign(bits / 8, 0xAA);
        return Turned(scheme.padding == RSA_PKCS1_PADDING
                          ? rsa_sign_pkcs1_v15(m.data(), message.size(), out.data(), n.data(),
                                               d.data(), bits, ct, scheme.hash)
                          : rsa_sign_pss(m.data(), message.size(), out.data(), n.data(), d.data(),
                                         bits, ct, scheme.hash, scheme.salt_length));
    }

    crypto_status Verify(const Scheme& scheme, ByteView message, ByteView signature) const {
        const Bytes m = Buffer(message), s = reversed(signature);
        return scheme.padding == RSA_PKCS1_PADDING
                   ? rsa_verify_pkcs1_v15(m.data(), message.size(), s.data(), n.data(), e.data(),
                                          bits, ct, scheme.hash)
                   : rsa_verify_pss(m.data(), message.size(), s.data(), n.data(), e.data(), bits,
                                    ct, scheme.hash, scheme.salt_length);
    }

    static Bytes Buffer(ByteView message) { return message.empty() ? Bytes(1) : reversed(message); }

    crypto_status Turned(crypto_status result) {
        out = reversed(out);
        return result;
    }

    Bytes n, e, d;
    std::uint32_t bits;
    std::uint8_t ct = 1;
    Bytes out;
};

const Scheme v15{RSA_PKCS1_PADDING}, oaep{RSA_PKCS1_OAEP_PADDING}, pss{RSA_PKCS1_PSS_PADDING};

class AgainstOpenSsl : public testing::TestWithParam<unsigned> {
protected:
    void ExpectSameEncryption(const Scheme& scheme, std::size_t length) {
        SCOPED_TRACE(testing::Message() << "hash " << scheme.hash << ", length " << length);
        const Bytes message = seeded_bytes(length);
        ours_.ct = !ours_.ct;
        if (scheme.hash == hash_sha1) {
            EXPECT_EQ(ours_.Encrypt(scheme, message), -107);
        } else {
            ASSERT_EQ(ours_.Encrypt(scheme, message), status::ok);
            EXPECT_EQ(theirs_.Decrypt(scheme, ours_.out), message);
        }
        ASSERT_EQ(ours_.Decrypt(scheme, theirs_.Encrypt(scheme, message)), status::ok);
        Bytes expected = message;
        expected.insert(expected.begin(), key_.Size() + 1 - length, 0);
        EXPECT_EQ(ours_.out, expected);
    }

    const Key key_ = Key::Fixed(GetParam());
    const OpenSslKey theirs_{key_};
    Entries ours_{key_};
};

TEST_P(AgainstOpenSsl, Encryption) {
    const int k = static_cast<int>(key_.Size());
    ExpectSameEncryption(v15, 0);
    ExpectSameEncryption(oaep, 0);
    ExpectSameEncryption(v15, k - 11);
    EXPECT_EQ(ours_.Encrypt(v15, Bytes(k - 10)), -326);
    for (const hash_id hash : {0, 1, 2, 3}) {
        const Scheme scheme{RSA_PKCS1_OAEP_PADDING, hash, std::string(32, 'L')};
        const int longest = k - 2 * EVP_MD_get_size(openssl_hash(hash)) - 2;
        if (longest >= 0) ExpectSameEncryption(scheme, longest);
        EXPECT_EQ(ours_.Encrypt(scheme, Bytes(std::max(longest + 1, 0))), -327);
        EXPECT_EQ(ours_.out, Bytes(k, 0xAA));
    }
}

TEST_P(AgainstOpenSsl, Signatures) {
    for (const int padding : {RSA_PKCS1_PADDING, RSA_PKCS1_PSS_PADDING}) {
        for (const auto& [hash, length] : {std::pair{0, 1}, {1, 5000}, {2, 0}, {3, 1101}}) {
            SCOPED_TRACE(testing::Message() << "padding " << padding << ", hash " << hash);
            const Scheme scheme{padding, hash};
            Bytes message = seeded_bytes(length);
            ours_.ct = 2 * (hash % 2);
            if (hash == hash_sha1 && padding == RSA_PKCS1_PSS_PADDING) {
                EXPECT_EQ(ours_.Sign(scheme, message), -107);
            } else {
                ASSERT_EQ(ours_.Sign(scheme, message), status::ok);
                EXPECT_TRUE(theirs_.Verify(scheme, message, ours_.out));
            }
            const Bytes signature = theirs_.Sign(scheme, message);
            EXPECT_EQ(ours_.Verify(scheme, message, signature), status::ok);
            EXPECT_EQ(ours_.Verify({padding, hash ^ 1}, message, signature), -316);
            message.push_back(0);
            EXPECT_EQ(ours_.Verify(scheme, message, signature), -316);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, AgainstOpenSsl, testing::Values(1024, 2048, 3072, 4096),
                         testing::PrintToStringParamName());

class SmallKey : public testing::Test {
protected:
    const Key key_ = Key::Fixed(1024);
    Entries ours_{key_};
    const Bytes message_ = bytes_of("message");
};

TEST_F(SmallKey, TheLabelMustMatchAndBeShort) {
    const Scheme long_label{RSA_PKCS1_OAEP_PADDING, hash_sha256, std::string(33, 'L')};
    ASSERT_EQ(ours_.Encrypt(long_label, message_), status::ok);
    const Bytes ciphertext = ours_.out;
    EXPECT_EQ(OpenSslKey(key_).Decrypt(long_label, ciphertext), message_);
    EXPECT_EQ(ours_.Decrypt(long_label, ciphertext), -314);
    EXPECT_EQ(ours_.Decrypt(oaep, ciphertext), -314);
    EXPECT_EQ(ours_.Decrypt({RSA_PKCS1_OAEP_PADDING, hash_sha512}, ciphertext), -314);
}

TEST_F(SmallKey, TheSaltHasExactlyTheGivenLength) {
    const auto salted = [](int length) {
        return Scheme{RSA_PKCS1_PSS_PADDING, hash_sha512, "", length};
    };
    EXPECT_EQ(ours_.Sign(salted(63), message_), -315);
    for (const int length : {0, 1, 62}) {
        ASSERT_EQ(ours_.Sign(salted(length), message_), status::ok);
        EXPECT_TRUE(OpenSslKey(key_).Verify(salted(length), message_, ours_.out)) << length;
        EXPECT_EQ(ours_.Verify(salted(length), message_, ours_.out), status::ok);
        EXPECT_EQ(ours_.Verify(salted(length + 1), message_, ours_.out), -316);
    }
}

TEST_F(SmallKey, AValidInputPlusTheModulusIsRefused) {
    // Tries messages until the sum still fits the buffer, as most do under this modulus.
    Bytes message = message_;
    const auto plus_modulus = [&](auto make, const Scheme& scheme) {
        for (;; ++message[0]) {
            EXPECT_EQ((ours_.*make)(scheme, message), status::ok);
            const mpz_class sum = from_little_endian(reversed(ours_.out)) + key_.n;
            if (sum < two_to(1024)) return reversed(little_endian(sum, 128));
        }
    };
    for (const Scheme& scheme : {v15, oaep}) {
        EXPECT_EQ(ours_.Decrypt(scheme, plus_modulus(&Entries::Encrypt, scheme)), -314);
    }
    for (const Scheme& scheme : {v15, pss}) {
        const Bytes signature = plus_modulus(&Entries::Sign, scheme);
        EXPECT_EQ(ours_.Verify(scheme, message, signature), -316);
        EXPECT_EQ(ours_.Verify(scheme, message, Bytes(128)), -316);
    }
}

TEST_F(SmallKey, BadArgumentsAreRefusedInOrder) {
    const Bytes input(128, 1);
    const auto expect_all = [&](crypto_status code) {
        for (const Scheme& scheme : {v15, oaep}) {
            EXPECT_EQ(ours_.Encrypt(scheme, message_), code);
            EXPECT_EQ(ours_.Decrypt(scheme, input), code);
        }
        for (const Scheme& scheme : {v15, pss}) {
            EXPECT_EQ(ours_.Verify(scheme, message_, input), code);
            EXPECT_EQ(ours_.Sign(scheme, message_), code);
            EXPECT_EQ(ours_.out, Bytes(ours_.bits / 8, 0xAA));
        }
    };
    ours_.n = Bytes(128);
    expect_all(status::zero_modulus);
    ours_.bits = 1000;
    expect_all(-300);
    ours_.n = Bytes();
    expect_all(-301);

    std::uint8_t b[129] = {};
    EXPECT_EQ(rsa_encrypt_pkcs1_v15(nullptr, 0, b, b, b, 1024, 1), -301);
    EXPECT_EQ(rsa_encrypt_oaep(b, 0, nullptr, b, b, b, 1024, 1, 1), -301);
    EXPECT_EQ(rsa_decrypt_pkcs1_v15(b, nullptr, b, b, 1024, 1), -301);
    EXPECT_EQ(rsa_decrypt_oaep(b, nullptr, b, b, b, 1024, 1, 1), -301);
    EXPECT_EQ(rsa_sign_pss(b, 0, nullptr, b, b, 1024, 1, 1, 20), -301);
    EXPECT_EQ(rsa_verify_pss(b, 0, nullptr, b, b, 1024, 1, 1, 20), -301);
    EXPECT_EQ(rsa_verify_pkcs1_v15(b, 0, b, b, nullptr, 1024, 1, 1), -301);
}

}  // namespace
}  // namespace vexlo::test
