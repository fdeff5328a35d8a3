/*
 * Tests AES at two levels: the block cipher from make_aes and the TAESEncryption component built
 * around it. The parameterised tests run once for each kernel and compare results with published
 * examples and with OpenSSL, so the kernels must agree with each other too. The component tests
 * then cover refused lengths, padding, text encoding and the rules for keys and IVs. Helpers turn
 * keys and IVs into texts, because the component takes them in that form.
 */
#include "crypto/aes/AESObj.h"
#include "tests/crypto/cipher/openssl.h"
#include "tests/crypto/cipher/support.h"

namespace vexlo::test {
namespace {

using enum TAESType;
using enum TPaddingMode;

TAESEncryption make(ByteView key, TAESType type, TPaddingMode padding = PKCS7) {
    // Maps keys of 16, 24 and 32 bytes to the enumerator values 0, 1 and 2.
    const auto length = static_cast<TAESKeyLength>(key.size() / 8 - 2);
    return {length, as_text(key), type, padding, TConvertType::hexa, TUnicode::yesUni};
}

// A user-defined IV is not written in front of the output, so results can be compared directly
// with known ciphertexts. Without this overload the component puts a 16-byte IV first, except in
// ECB.
TAESEncryption make(ByteView key, TAESType type, TPaddingMode padding, ByteView iv) {
    TAESEncryption aes = make(key, type, padding);
    aes.SetIVMode(TIVMode::userdefined);
    aes.SetIV(as_text(iv));
    return aes;
}

class Aes : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(, Aes,
                         testing::Values(Kernel{"portable", cpu::none},
                                         Kernel{"hardware", cpu::aes},
                                         Kernel{"vaes", cpu::aes | cpu::vaes}),
                         KernelTest::Name);

TEST_P(Aes, GivesTheExamplesOfFips197) {
    const Bytes key = from_hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const std::string plain = "00112233445566778899aabbccddeeff";
    for (const auto& [key_size, expected] : {std::pair{16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
                                             {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
                                             {32, "8ea2b7ca516745bfeafc49904b496089"}}) {
        // The three keys are prefixes of one 32-byte sequence.
        const auto cipher = make_aes(ByteView(key).first(key_size));
        Bytes block = from_hex(plain);
        cipher->Encrypt(block);
        EXPECT_EQ(to_hex(block), expected);
        cipher->Decrypt(block);
        EXPECT_EQ(to_hex(block), plain);
    }
    // Only key sizes that AES knows give a cipher; 20 bytes give a null pointer.
    EXPECT_EQ(make_aes(Bytes(20)), nullptr);
}

TEST_P(Aes, GivesTheExamplesOfSp80038a) {
    const Bytes key = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes plain =
        from_hex("6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51");
    const char* iv = "000102030405060708090a0b0c0d0e0f";
    const std::tuple<TAESType, const char*, const char*> examples[] = {
        {atECB, iv, "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
        {atCBC, iv, "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
        {atOFB, iv, "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"},
        {atCTR, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"},
    };
    for (const auto& [type, start, expected] : examples) {
        TAESEncryption aes = make(key, type, nopadding, from_hex(start));
        EXPECT_EQ(to_hex(encrypted(aes, plain)), expected);
        EXPECT_EQ(decrypted(aes, from_hex(expected)), plain);
    }
}

TEST_P(Aes, AgreesWithOpenSslAtEveryBoundary) {
    std::size_t turn = 0;
    for (const auto& [type, mode] :
         {std::pair{atECB, "ECB"}, {atCBC, "CBC"}, {atOFB, "OFB"}, {atCTR, "CTR"}}) {
        for (const std::size_t size : telling_sizes) {
            // Chunks are no concern of a kernel's, and this one is slow under the sanitizers.
            if (GetParam().features == cpu::none && size > 100'000) continue;
            SCOPED_TRACE(testing::Message() << mode << ", " << size << " bytes");
            // The key size changes on every turn, in the order 24, 32, 16. Skipped sizes do not
            // advance it.
            const Bytes key = seeded_bytes(16 + 8 * (++turn % 3), 2);
            const Bytes plain = seeded_bytes(size);
            TAESEncryption aes = make(key, type);

            const Bytes ours = encrypted(aes, plain);
            // The IV is taken from the component's own output, so that OpenSSL can repeat the
            // encryption.
            const Bytes iv = as_bytes(ByteView(ours).first(type == atECB ? 0 : 16));
            // OpenSSL pads ECB and CBC by itself but not the stream modes, so the test appends the
            // PKCS7 bytes for those. A size of 17 gets 15 bytes of value 15, and a size of 16 gets
            // a whole block of 16s.
            const std::size_t padding = type == atOFB || type == atCTR ? 16 - size % 16 : 0;
            const Bytes theirs = joined(iv, OpenSslAes(OpenSslAes::encrypt, mode, key, iv)
                                                .Process(joined(plain, Bytes(padding, padding))));
            EXPECT_EQ(ours, theirs);
            EXPECT_EQ(decrypted(aes, theirs), plain);
        }
    }
}

TEST_P(Aes, CarriesThroughTheWholeCounterAndNeedsNoPaddingForAKeystream) {
    const Bytes key = seeded_bytes(32, 2);
    // 250 whole blocks and one byte: enough blocks for every carry below, and a partial block at
    // the end.
    const Bytes plain = seeded_bytes(4001);
    // The first counter overflows its low 32 bits after 128 blocks, the second its low 64 bits
    // after 3. The third wraps the whole 128 bits to zero after 192.
    for (const auto& [type, mode, iv] :
         {std::tuple{atCTR, "CTR", "000000000000000000000000ffffff80"},
          {atCTR, "CTR", "00000000000000fffffffffffffffffd"},
          {atCTR, "CTR", "ffffffffffffffffffffffffffffff40"},
          {atOFB, "OFB", "00112233445566778899aabbccddeeff"}}) {
        TAESEncryption aes = make(key, type, nopadding, from_hex(iv));
        const Bytes theirs =
            OpenSslAes(OpenSslAes::encrypt, mode, key, from_hex(iv)).Process(plain);
        EXPECT_EQ(encrypted(aes, plain), theirs) << iv;
        EXPECT_EQ(decrypted(aes, theirs), plain) << iv;
    }
}

TEST(AesComponent, RefusesDataOfAnImpossibleLength) {
    // Except in ECB, the first 16 bytes are the IV. So 15 bytes of CBC lack a full IV, 16 bytes of
    // OFB leave nothing to hold the padding, and 33 bytes of CTR leave 17, which is no whole
    // number of blocks. Padded data is never empty, so ECB with 0 bytes is bad padding.
    const std::tuple<TAESType, TPaddingMode, std::size_t, crypto_status> cases[] = {
        {atCBC, PKCS7, 15, status::aes_missing_iv},
        {atCTR, nopadding, 0, status::aes_missing_iv},
        {atECB, PKCS7, 0, status::aes_bad_padding},
        {atOFB, PKCS7, 16, status::aes_bad_padding},
        {atCTR, PKCS7, 33, status::aes_partial_block},
        {atCBC, nopadding, 31, status::aes_partial_block},
        {atECB, PKCS7, 160'001, status::aes_partial_block},
    };
    for (const auto& [type, padding, size, code] : cases) {
        TAESEncryption aes = make(Bytes(16), type, padding);
        const Bytes data(size);
        EXPECT_EQ(raised_code([&] { decrypted(aes, data); }), code) << size;
    }
    TAESEncryption aes = make(Bytes(16), atCBC, nopadding);
    EXPECT_EQ(raised_code([&] { encrypted(aes, Bytes(17)); }), status::aes_partial_block);
}

TEST(AesComponent, ChecksEveryByteOfThePadding) {
    // Encrypting without padding puts an exact final block in front of the padded component.
    TAESEncryption unpadded = make(Bytes(16), atECB, nopadding);
    TAESEncryption padded = make(Bytes(16), atECB);
    // The last byte gives the length of the padding: 0 is too small and 0x11, or 17, exceeds a
    // block. The third block claims 16 bytes, but its first is 0x0f. The fourth claims 3, with a
    // 02 among them.
    for (const char* block :
         {"00000000000000000000000000000000", "11111111111111111111111111111111",
          "0f101010101010101010101010101010", "03030303030303030303030303030203"}) {
        const Bytes data = encrypted(unpadded, from_hex(block));
        EXPECT_EQ(raised_code([&] { decrypted(padded, data); }), status::aes_bad_padding) << block;
    }
}

TEST(AesComponent, EncodesTheBytesOfTheFileAsItsText) {
    // The key becomes one byte per character even under yesUni, so the final ÿ is the single byte
    // FF and the key has 16 bytes. The Unicode setting applies only to the text.
    TAESEncryption aes(TAESKeyLength::kl128, u"ABCDEFGHIJKLMNOÿ", atCBC, PKCS7,
                       TConvertType::base64, TUnicode::yesUni, u"0123456789abcdef");
    const auto expected = [](std::string_view plain) {
        OpenSslAes peer(OpenSslAes::encrypt, "CBC", bytes_of("ABCDEFGHIJKLMNO\xFF"),
                        bytes_of("0123456789abcdef"));
        return encode(peer.Process(bytes_of(plain)), TConvertType::base64);
    };
    EXPECT_EQ(aes.Encrypt(u"café"), expected("caf\xC3\xA9"));
    // A lone E9 is not valid UTF-8, so it decodes to a replacement character instead of raising an
    // error.
    EXPECT_EQ(aes.Decrypt(expected("caf\xE9")), u"caf\uFFFD");
    aes.SetUnicode(TUnicode::noUni);
    EXPECT_EQ(aes.Encrypt(u"café"), expected("caf\xE9"));
    EXPECT_EQ(aes.Decrypt(expected("caf\xE9")), u"café");
}

TEST(AesComponent, NeverRunsWithoutAFittingKeyAndIV) {
    TAESEncryption aes;
    const auto encrypt = [&] { static_cast<void>(aes.Encrypt(u"text")); };
    aes.SetKey(u"ABCDEFGHIJKLMNOP");
    // An empty key is ignored without an error. Like the refused keys below, it leaves the earlier
    // key in place.
    aes.SetKey(u"");
    EXPECT_EQ(raised_message([&] { aes.SetKey(u"SHORT"); }), "Keylength incorrect, must be 16");
    EXPECT_EQ(raised_code([&] { aes.SetKey(u"ABCDEFGHIJKLMNOж"); }),
              status::character_without_byte);
    EXPECT_EQ(aes.key(), u"ABCDEFGHIJKLMNOP");

    aes.SetIVMode(TIVMode::userdefined);
    EXPECT_EQ(raised_message([&] { aes.SetIV(u"SHORT"); }), "IV length incorrect, must be 16");
    EXPECT_EQ(raised_message(encrypt), "IV length incorrect, must be 16");
    // The stored key still has 16 bytes and no longer fits. The key is checked before the IV,
    // which is also missing at this point.
    aes.SetKeyLength(TAESKeyLength::kl192);
    EXPECT_EQ(raised_message(encrypt), "Keylength incorrect, must be 24");
}

}  // namespace
}  // namespace vexlo::test
