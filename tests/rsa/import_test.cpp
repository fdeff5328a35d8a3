#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/err.h>

#include "rsa/pem/LibCrypto.h"
#include "tests/rsa/OpenSslKey.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

using enum TOpenSSLFileType;

auto key_of(const TRSAEncSign& rsa) {
    return std::tuple(rsa.keyLength(), rsa.modulus(), rsa.PublicExponent(), rsa.PrivateExponent());
}

class Import : public testing::Test {
protected:
    Import() { rsa_.SetwithOpenSSL(true); }

    std::filesystem::path File(std::string_view text) const {
        write_file(folder_ / "key.pem", bytes_of(text));
        return folder_ / "key.pem";
    }

    void Read(TOpenSSLFileType kind, std::string_view text, TextView password = u"sesame") {
        switch (kind) {
            case opensslpub: return rsa_.FromOpenSSLPublicKey(File(text));
            case opensslcert: return rsa_.FromOpenSSLCert(File(text));
            case opensslpriv: return rsa_.FromOpenSSLPrivateKey(File(text));
            case opensslencpriv: return rsa_.FromOpenSSLEncPrivateKey(File(text), password);
        }
    }

    /// The message of an import that fails, and so must change nothing.
    std::string Refusal(TOpenSSLFileType kind, std::string_view text,
                        TextView password = u"sesame") {
        const auto before = key_of(rsa_);
        std::string message = raised_message([&] { Read(kind, text, password); });
        EXPECT_EQ(key_of(rsa_), before);
        EXPECT_TRUE(rsa_.passwd().empty());
        EXPECT_EQ(ERR_peek_error(), 0U);
        return message;
    }

    const TemporaryFolder folder_;
    TRSAEncSign rsa_;
};

TEST_F(Import, ReadsAndRecognisesEveryKindOfFile) {
    for (const auto& [bits, format] : {std::pair{2048, TConvertType::hexa},
                                       {3072, TConvertType::base32},
                                       {4096, TConvertType::base64}}) {
        const Key key = Key::Fixed(bits);
        const OpenSslKey theirs(key);
        const std::pair<TOpenSSLFileType, std::string> files[] = {
            {opensslpub, theirs.PublicPem()},
            {opensslcert, theirs.CertificatePem()},
            {opensslpriv, theirs.Pkcs8Pem()},
            {opensslpriv, theirs.TraditionalPem()},
            {opensslencpriv, theirs.Pkcs8Pem("sesame")},
            {opensslencpriv, theirs.TraditionalPem("sesame")},
        };
        for (const auto& [kind, text] : files) {
            SCOPED_TRACE(text);
            EXPECT_EQ(TRSAEncSign::OpenSSLTypeFile(File(text)), kind);
            rsa_ = {};
            rsa_.SetPrivateExponent(Text(512, u'7'));
            rsa_.SetOutputFormat(format);
            rsa_.SetWithOpenSSL(true);
            Read(kind, text);

            auto expected = key_of(key.Component(format));
            if (kind == opensslpub || kind == opensslcert) std::get<3>(expected) = Text(512, u'7');
            EXPECT_EQ(key_of(rsa_), expected);
            EXPECT_TRUE(rsa_.passwd().empty());
        }
    }
}

TEST_F(Import, WidensAShortPrivateExponent) {
    // The import checks no more of a key than its lengths.
    Key key = Key::Fixed(2048);
    key.d >>= 20;
    Read(opensslpriv, OpenSslKey(key).TraditionalPem());
    EXPECT_EQ(key_of(rsa_), key_of(key.Component()));
}

TEST_F(Import, ReadsFilesWithAByteOrderMark) {
    const Key key = Key::Fixed(2048);
    const std::string text = OpenSslKey(key).TraditionalPem("sesame");
    std::string utf8 = "\xEF\xBB\xBF", little = "\xFF\xFE", big = "\xFE\xFF";
    for (const char character : text) {
        utf8 += character == '\n' ? "\r\n" : std::string{character};
        little += {character, '\0'};
        big += {'\0', character};
    }
    for (const std::string& marked : {utf8, little, big}) {
        EXPECT_EQ(TRSAEncSign::OpenSSLTypeFile(File(marked)), opensslencpriv);
        rsa_.SetModulus(Text(512, u'0'));
        Read(opensslencpriv, marked);
        EXPECT_EQ(key_of(rsa_), key_of(key.Component()));
    }
}

TEST_F(Import, AFailureChangesNothing) {
    const OpenSslKey good(Key::Fixed(2048)), curve(EVP_EC_gen("P-256"));
    Read(opensslpriv, good.Pkcs8Pem());

    EXPECT_EQ(Refusal(opensslpub, good.CertificatePem()), "PUBKEY load public key error");
    EXPECT_EQ(Refusal(opensslpub, curve.PublicPem()), "RSA load public key error");
    EXPECT_EQ(Refusal(opensslcert, good.PublicPem()), "X509 load certificate error");
    EXPECT_EQ(Refusal(opensslcert, curve.CertificatePem()), "FRSA load pubkey error");
    EXPECT_EQ(Refusal(opensslpriv, curve.Pkcs8Pem()), "RSA load private key error");
    EXPECT_EQ(Refusal(opensslpriv, ""), "X509 load stream error");
    for (const std::string& text : {good.Pkcs8Pem("sesame"), good.TraditionalPem("sesame")}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Refusal(opensslpriv, text), "RSA load private key error");
        EXPECT_EQ(Refusal(opensslpub, text), "PUBKEY load public key error");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a prompt";
        for (const Text& password : {Text(u"wrong"), Text(), Text(5000, u's')}) {
            EXPECT_EQ(Refusal(opensslencpriv, text, password), "FRSA load privkey error");
        }
    }
    EXPECT_EQ(Refusal(opensslpriv, OpenSslKey(Key::Fixed(1024)).Pkcs8Pem()),
              "RSA supported lengths are only 2048, 3072 and 4096 bits");
    EXPECT_EQ(Refusal(opensslpriv, OpenSslKey(Key::Fixed(3072, 3)).Pkcs8Pem()),
              "Public exponent length incorrect, must be minimum 6");

    EXPECT_THROW(rsa_.FromOpenSSLEncPrivateKey(folder_ / "missing", u"sesame"), EFileError);
    EXPECT_TRUE(rsa_.passwd().empty());
}

TEST_F(Import, NeedsTheLibrary) {
    rsa_.SetwithOpenSSL(false);
    EXPECT_FALSE(rsa_.withOpenSSL());
    for (const auto kind : {opensslpub, opensslpriv, opensslcert, opensslencpriv}) {
        EXPECT_EQ(Refusal(kind, ""), "OpenSSL is not loaded");
    }
    EXPECT_EQ(raised_message([&] { rsa_.FromOpenSSLCert(folder_ / "missing"); }),
              "OpenSSL is not loaded");
    EXPECT_EQ(pem::LibCrypto::Bind(nullptr), nullptr);
#ifdef __GLIBC__
    EXPECT_EQ(pem::LibCrypto::Bind(::dlopen("libc.so.6", RTLD_NOW)), nullptr);
#endif
}

TEST_F(Import, OtherFilesHaveNoType) {
    for (const char* text :
         {"", "\n", "-----BEGIN PRIVATE KEY-----", "-----BEGIN PUBLIC KEY-----\r\n",
          "PUBLIC\nBEGIN PUBLIC\n", "-----BEGIN DH PARAMETERS-----\nAAAA\n"}) {
        EXPECT_EQ(raised_message([&] { (void)TRSAEncSign::OpenSSLTypeFile(File(text)); }),
                  "Bad file format")
            << text;
    }
}

}  // namespace
}  // namespace vexlo::test
