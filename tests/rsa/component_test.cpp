#include <gtest/gtest.h>

#include "tests/rsa/OpenSslKey.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

using enum TConvertType;
using enum TRSAKeyLength;
using enum TUnicode;

const Scheme oaep{RSA_PKCS1_OAEP_PADDING}, pss{RSA_PKCS1_PSS_PADDING};

Text behind_nuls(TextView text, std::size_t count) {
    return Text(count, u'\0').append(text);
}

TEST(Properties, ConstructorsSetWhatTheyAreGiven) {
    using enum TRSAEncType;
    using enum TRSASignType;
    const auto settings = [](const TRSAEncSign& rsa) {
        return std::tuple(rsa.PrivateExponent(), rsa.constantTime(), rsa.encType(), rsa.signType());
    };
    const auto basics = [](const TRSAEncSign& rsa) {
        return std::tuple(rsa.keyLength(), rsa.modulus(), rsa.PublicExponent(), rsa.hashFunction(),
                          rsa.outputFormat(), rsa.Unicode());
    };
    EXPECT_EQ(basics({}),
              std::tuple(kl2048, Text(), Text(), TRSAhashfunction::sha256, hexa, yesUni));
    EXPECT_EQ(settings({}), std::tuple(Text(), true, oaep, pss));

    const Text n(512, u'n'), e = Text(43, u'A') + u'=', d(512, u'd');
    const auto hash = TRSAhashfunction::sha384;
    const auto expect = [&](const auto& expected, const auto&... rest) {
        const TRSAEncSign rsa(kl3072, n, e, rest...);
        EXPECT_EQ(basics(rsa), std::tuple(kl3072, n, e, hash, base64, noUni));
        EXPECT_EQ(settings(rsa), expected);
    };
    expect(std::tuple(Text(), true, oaep, pss), hash, base64, noUni);
    expect(std::tuple(Text(), true, epkcs1_5, pss), hash, base64, noUni, epkcs1_5);
    expect(std::tuple(Text(), true, oaep, spkcs1_5), hash, base64, noUni, spkcs1_5);
    expect(std::tuple(d, false, oaep, pss), d, hash, base64, noUni, false);
    expect(std::tuple(d, false, epkcs1_5, pss), d, hash, base64, noUni, epkcs1_5, false);
    expect(std::tuple(d, false, oaep, spkcs1_5), d, hash, base64, noUni, spkcs1_5, false);
}

TEST(Properties, WritersMeasureKeyTextsAndKeepTheOldOnes) {
    TRSAEncSign rsa;
    const Text n(512, u'F');
    rsa.SetModulus(n);
    rsa.SetModulus(u"");
    EXPECT_EQ(raised_message([&] { rsa.SetModulus(Text(511, u'1')); }),
              "Modulus length incorrect, must be 512");
    EXPECT_EQ(raised_message([&] { rsa.SetPublicExponent(u"01001"); }),
              "Public exponent length incorrect, must be minimum 6");
    EXPECT_EQ(raised_message([&] { rsa.SetPublicExponent(Text(65, u'1')); }),
              "Public exponent length incorrect, must be maximum 64");
    rsa.SetKeyLength(kl3072);
    rsa.SetOutputFormat(base32);
    EXPECT_EQ(raised_message([&] { rsa.SetPrivateExponent(n); }),
              "Private exponent length incorrect, must be 616");
    EXPECT_EQ(rsa.modulus(), n);

    for (const TConvertType format : {hexa, base32, base64, base64url}) {
        rsa.SetOutputFormat(format);
        rsa.SetPublicExponent(encode(from_hex("FBFF01"), format));
        rsa.SetPublicExponent(u"");
        EXPECT_EQ(rsa.PublicExponent(), encode(little_endian(0x01FFFB, 32), format));
    }
}

TEST(Generation, GivesKeyTextsThatOpenSslAccepts) {
    TRSAEncSign rsa;
    rsa.SetOutputFormat(base32);
    rsa.GenerateKeys();
    const OpenSslKey theirs(Key::Factored(decode(rsa.modulus(), base32),
                                          decode(rsa.PublicExponent(), base32),
                                          decode(rsa.PrivateExponent(), base32)));
    EXPECT_EQ(theirs.Decrypt(oaep, decode(rsa.Encrypt(u"abc"), base32)), bytes_of("abc"));
    EXPECT_TRUE(theirs.Verify(pss, bytes_of("abc"), decode(rsa.Sign(u"abc"), base32)));
    EXPECT_NE(rsa.Encrypt(u"abc"), rsa.Encrypt(u"abc"));
}

class Component : public testing::Test {
protected:
    const Key key_ = Key::Fixed(2048);
    const OpenSslKey theirs_{key_};
    TRSAEncSign rsa_ = key_.Component();
};

TEST_F(Component, SettingsChooseTheSchemeAndTheFormat) {
    const Bytes message = bytes_of("abc");
    for (const auto& [format, hash, is_v15] : {std::tuple{hexa, hash_sha256, false},
                                               {base64, hash_sha512, false},
                                               {base64url, hash_sha1, true},
                                               {base32, hash_sha384, true}}) {
        SCOPED_TRACE(hash);
        rsa_ = key_.Component(format);
        rsa_.SetHashFunction(static_cast<TRSAhashfunction>(hash));
        rsa_.SetEncType(is_v15 ? TRSAEncType::epkcs1_5 : TRSAEncType::oaep);
        const Scheme encryption{is_v15 ? RSA_PKCS1_PADDING : RSA_PKCS1_OAEP_PADDING, hash};
        EXPECT_EQ(theirs_.Decrypt(encryption, decode(rsa_.Encrypt(u"abc"), format)), message);
        EXPECT_EQ(rsa_.Decrypt(encode(theirs_.Encrypt(encryption, message), format)),
                  behind_nuls(u"abc", 253));

        rsa_.SetSignType(is_v15 ? TRSASignType::spkcs1_5 : TRSASignType::pss);
        const Scheme signing{is_v15 ? RSA_PKCS1_PADDING : RSA_PKCS1_PSS_PADDING, hash};
        EXPECT_TRUE(theirs_.Verify(signing, message, decode(rsa_.Sign(u"abc"), format)));
        const Text signature = encode(theirs_.Sign(signing, message), format);
        EXPECT_EQ(rsa_.Verify(u"abc", signature + u"\n"), 0);
        EXPECT_EQ(rsa_.Verify(u"abd", signature), -316);
    }
}

TEST_F(Component, EveryCharacterComesBackFromItsStoredForm) {
    const struct {
        TUnicode uni;
        TextView text;
        const char* message;
    } cases[] = {
        {yesUni, u"", ""},
        {noUni, u"a\x85\xA9\xE9", "61 85 A9 E9"},
        {yesUni, u"aé", "61 A9C3"},
        {yesUni, u"€😀😁z", "AC82E2 80989FF0 81989FF0 7A"},
    };
    for (const auto& [uni, text, hex] : cases) {
        SCOPED_TRACE(hex);
        rsa_.SetUnicode(uni);
        const Bytes message = from_hex(hex);
        const Text ciphertext = rsa_.Encrypt(text);
        EXPECT_EQ(theirs_.Decrypt(oaep, decode(ciphertext, hexa)), message);
        EXPECT_EQ(rsa_.Decrypt(ciphertext), behind_nuls(text, 256 - message.size()));
        EXPECT_EQ(rsa_.Verify(text, encode(theirs_.Sign(pss, message), hexa)), 0);
    }

    // Reversed blindly, these halves would make a pair.
    const Text halves{0xDE00, 0xD83D};
    EXPECT_EQ(raised_code([&] { (void)rsa_.Sign(halves); }), status::unpaired_surrogate);
    rsa_.SetUnicode(noUni);
    EXPECT_EQ(raised_code([&] { (void)rsa_.Encrypt(u"Ж"); }), status::character_without_byte);
}

TEST_F(Component, BadMessagesAndResultsAreRefused) {
    EXPECT_EQ(raised_code([&] { (void)rsa_.Encrypt(Text(191, u'a')); }), -327);
    EXPECT_EQ(raised_code([&] { (void)rsa_.Decrypt(Text(512, u'1')); }), -314);

    const Text ciphertext = rsa_.Encrypt(u"m"), signature = rsa_.Sign(u"m");
    for (const std::size_t length : {0, 2, 510, 511, 514}) {
        const auto resized = [&](const Text& text) { return (text + u"00").substr(0, length); };
        EXPECT_EQ(raised_message([&] { (void)rsa_.Decrypt(resized(ciphertext)); }),
                  "The ciphertext must hold 256 bytes!");
        EXPECT_EQ(rsa_.Verify(u"m", resized(signature)), -316);
    }
    // As long as the text of 256 bytes, but it holds 258.
    EXPECT_EQ(key_.Component(base64).Verify(u"m", Text(344, u'A')), -316);
}

TEST_F(Component, EveryMethodRefusesAnUnusableKey) {
    const auto expect = [](const TRSAEncSign& rsa, const char* for_public,
                           const char* for_private) {
        EXPECT_EQ(raised_message([&] { (void)rsa.Encrypt(u"m"); }), for_public);
        EXPECT_EQ(raised_message([&] { (void)rsa.Verify(u"m", u"00"); }), for_public);
        EXPECT_EQ(raised_message([&] { (void)rsa.VerifySignatureFile("file", u"00"); }),
                  for_public);
        EXPECT_EQ(raised_message([&] { (void)rsa.Decrypt(u"00"); }), for_private);
        EXPECT_EQ(raised_message([&] { (void)rsa.Sign(u"m"); }), for_private);
        EXPECT_EQ(raised_message([&] { (void)rsa.SignFile("file"); }), for_private);
    };
    const auto expect_all = [&](const TRSAEncSign& rsa, const char* text) {
        expect(rsa, text, text);
    };

    TRSAEncSign rsa;
    expect_all(rsa, "The modulus is empty!");
    rsa.SetModulus(rsa_.modulus());
    expect(rsa, "The public exponent is empty!", "The private exponent is empty!");
    rsa.SetPublicExponent(u"01  01");
    rsa.SetPrivateExponent(Text(510, u'1') + u"  ");
    expect(rsa, "The public exponent must hold 32 bytes, not 31!",
           "The private exponent must hold 256 bytes, not 255!");
    rsa.SetKeyLength(kl4096);
    expect_all(rsa, "The modulus must hold 512 bytes, not 256!");
    rsa.SetOutputFormat(raw);
    expect_all(rsa, "RSA does not support the raw format!");
    EXPECT_EQ(raised_message([&] { rsa.GenerateKeys(); }), "RSA does not support the raw format!");
}

TEST_F(Component, AModulusBelowTheBlockGivesNoResult) {
    const std::string refusal = "The modulus is too small for the key length!";
    rsa_.SetModulus(Text(510, u'F') + u"7F");
    EXPECT_EQ(raised_message([&] { (void)rsa_.Sign(u"m"); }), refusal);
    EXPECT_NO_THROW((void)rsa_.Encrypt(u"m"));
    rsa_.SetModulus(Text(510, u'F') + u"00");
    EXPECT_EQ(raised_message([&] { (void)rsa_.Encrypt(u"m"); }), refusal);
}

TEST_F(Component, FileSignaturesCoverTheReversedDigest) {
    const TemporaryFolder folder;
    const auto file = folder / "file";
    for (const auto& [padding, hash, size] :
         {std::tuple{RSA_PKCS1_PSS_PADDING, hash_sha256, 100'000},
          {RSA_PKCS1_PADDING, hash_sha384, 0},
          {RSA_PKCS1_PSS_PADDING, hash_sha512, 1}}) {
        const Scheme scheme{padding, hash};
        rsa_.SetSignType(padding == RSA_PKCS1_PADDING ? TRSASignType::spkcs1_5 : TRSASignType::pss);
        rsa_.SetHashFunction(static_cast<TRSAhashfunction>(hash));
        write_file(file, seeded_bytes(size));
        const Bytes message = reversed(openssl_digest(hash, seeded_bytes(size)));
        EXPECT_TRUE(theirs_.Verify(scheme, message, reversed(decode(rsa_.SignFile(file), hexa))));

        const Text signature = encode(reversed(theirs_.Sign(scheme, message)), hexa);
        EXPECT_EQ(rsa_.VerifySignatureFile(file, signature), 0);
        EXPECT_EQ(rsa_.VerifySignatureFile(file, signature + u"00"), -316);
        write_file(file, seeded_bytes(size + 1));
        EXPECT_EQ(rsa_.VerifySignatureFile(file, signature), -316);
    }

    EXPECT_THROW((void)rsa_.SignFile(folder / "missing"), EFileError);
    EXPECT_THROW((void)rsa_.VerifySignatureFile(folder / "missing", u""), EFileError);
    rsa_.SetHashFunction(TRSAhashfunction::sha1);
    const std::string refusal = "sha1 is only supported for X509 certificate compatibility";
    EXPECT_EQ(raised_message([&] { (void)rsa_.SignFile(file); }), refusal);
    EXPECT_EQ(raised_message([&] { (void)rsa_.VerifySignatureFile(file, u""); }), refusal);
}

}  // namespace
}  // namespace vexlo::test
