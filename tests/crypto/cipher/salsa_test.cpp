/*
 * Checks the Salsa20 component and its keystream against a second construction of the file format
 * on top of Crypto++'s core function. A component encrypts through streams or texts, the test
 * takes the 8-byte nonce from the front of the result, and `reference` recomputes the rest from
 * key and nonce. Further tests cover the end of the counter, the text encodings and input too
 * short to hold a nonce.
 */
#include <cryptopp/salsa.h>

#include "crypto/base/endian.h"
#include "crypto/speck_salsa/SalsaObj.h"
#include "tests/crypto/cipher/support.h"

namespace vexlo::test {
namespace {

// Any size other than 16 is treated as a 256-bit key.
TSalsaEncryption make(ByteView key, TConvertType format = TConvertType::hexa) {
    const auto length = key.size() == 16 ? TSalsaKeyLength::skl128 : TSalsaKeyLength::skl256;
    return {length, as_text(key), format, TUnicode::yesUni};
}

/// The file format, spelled out over the core of Crypto++.
Bytes reference(ByteView key, ByteView nonce, Bytes data, std::uint64_t block = 0) {
    // Builds the 64-byte input block in order: constant, key, constant, nonce, eight zero bytes
    // for the count, constant, key, constant. A 32-byte key supplies its two halves, while
    // first(16) and last(16) of a 16-byte key are the same bytes. The constants are the same for
    // both lengths.
    Bytes input = bytes_of("expa");
    for (const Bytes& part : {as_bytes(key.first(16)), bytes_of("nd 1"), as_bytes(nonce), Bytes(8),
                              bytes_of("6-by"), as_bytes(key.last(16)), bytes_of("te k")}) {
        input = joined(input, part);
    }
    for (std::size_t at = 0; at < data.size(); at += 64, ++block) {
        alignas(16) std::uint32_t words[16];
        for (int i = 0; i < 16; ++i) words[i] = load_le<std::uint32_t>(&input[4 * i]);
        words[9] = block == 0 ? 0 : block - 1;
        CryptoPP::Salsa20_Core(words, 20);
        // Takes the keystream bytes from each word, lowest first. % and * bind before >>, so byte
        // 5 is words[1] >> 8, cut to its low eight bits on assignment. The second condition ends a
        // partial last block.
        for (std::size_t i = 0; i < 64 && at + i < data.size(); ++i)
            data[at + i] ^= words[i / 4] >> i % 4 * 8;
    }
    return data;
}

class Salsa : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(, Salsa,
                         testing::Values(Kernel{"portable", cpu::none}, Kernel{"avx2", cpu::avx2},
                                         Kernel{"avx512", cpu::avx512}),
                         KernelTest::Name);

TEST_P(Salsa, GivesThePublishedExampleOfTheCore) {
    Bytes block = from_hex(
        "d39f0d734c3752b70375de25bfbbea8831edb330016ab2dbafc7a6305610b3cf"
        "1ff0203f0f535da174933071ee37cc244fc9eb4f03519c2fcb1af4f358766836");
    // Input and output are the same buffer, so the core must also work in place.
    salsa20_core(block.data(), block.data());
    EXPECT_EQ(to_hex(block),
              "6d2ab2a89cf0f8eea8c4becb1a6eaa9a1d1d961a961eebf9bea3fb3045903339"
              "7628989db4391b5e6b2aec231b6f7272dbece8876f9b6e1218e85f9eb31330ca");
}

TEST_P(Salsa, KeepsTheFileFormatAtEveryBoundary) {
    for (const std::size_t size : telling_sizes) {
        // Sizes divisible by 3, such as 15 and 129, use the short key and the others the long one.
        const Bytes key = seeded_bytes(size % 3 == 0 ? 16 : 32, 2);
        const Bytes plain = seeded_bytes(size);
        TSalsaEncryption salsa = make(key);

        const Bytes ours = encrypted(salsa, plain);
        const Bytes nonce = as_bytes(ByteView(ours).first(8));
        EXPECT_EQ(ours, joined(nonce, reference(key, nonce, plain))) << size;
        EXPECT_EQ(decrypted(salsa, ours), plain) << size;
    }
}

TEST_P(Salsa, StopsWhereTheCounterWouldWrap) {
    const Bytes key = seeded_bytes(32);
    const Bytes nonce = seeded_bytes(8, 2);
    // Starting at block 0xFFFFFFFF, the count is 0xFFFFFFFE and then 0xFFFFFFFF, so exactly two
    // blocks or 128 bytes remain. The refused call for 129 bytes must change neither data nor
    // position, or the next call would not match the reference.
    Salsa20 keystream(key, nonce.data(), 0xFFFF'FFFF);
    Bytes data(129);
    EXPECT_EQ(keystream.Crypt(data), status::salsa_bad_length);
    data.pop_back();
    EXPECT_EQ(keystream.Crypt(data), status::ok);
    EXPECT_EQ(data, reference(key, nonce, Bytes(128), 0xFFFF'FFFF));
    EXPECT_EQ(keystream.Crypt({data.data(), 1}), status::salsa_bad_length);

    HugeStream source(Salsa20::max_size + 1);
    TMemoryStream destination;
    EXPECT_EQ(raised_code([&] { make(key).EncryptStream(source, destination); }),
              status::salsa_bad_length);
}

TEST(SalsaComponent, EncodesNonceAndCiphertextApart) {
    using enum TConvertType;
    const Bytes key = seeded_bytes(16);
    // `split` is the number of characters that eight bytes take in each format, padding included:
    // 16 in hex and base32, 12 in base64.
    for (const auto& [format, split] :
         {std::pair{hexa, 16}, {base32, 16}, {base64, 12}, {base64url, 12}, {raw, 8}}) {
        TSalsaEncryption salsa = make(key, format);
        const Text text = salsa.Encrypt(u"café");
        const SecretBytes nonce = decode(text.substr(0, split), format);
        ASSERT_EQ(nonce.size(), 8U);
        // Nonce and ciphertext are encoded separately, so padding can occur in the middle of the
        // text. The accented letter becomes two bytes, as the component converts to UTF-8 first.
        EXPECT_EQ(text.substr(split),
                  encode(reference(key, nonce, bytes_of("caf\xC3\xA9")), format));
        EXPECT_EQ(salsa.Decrypt(text), u"café");
        EXPECT_EQ(salsa.Decrypt(salsa.Encrypt(u"")), u"");
        // In raw text a space or line break is data and cannot be skipped.
        if (format == raw) continue;
        // The break after five characters falls inside the nonce, so the split has to ignore white
        // space when it counts.
        EXPECT_EQ(salsa.Decrypt(u"\n " + text.substr(0, 5) + u"\r\n" + text.substr(5)), u"café");
    }
}

TEST(SalsaComponent, RefusesDataWithoutAWholeNonce) {
    TSalsaEncryption salsa = make(seeded_bytes(16), TConvertType::base64);
    // One byte short of a nonce.
    EXPECT_EQ(raised_code([&] { decrypted(salsa, Bytes(7)); }), status::salsa_bad_length);
    // The last has the right length, but holds nine bytes.
    for (const TextView text : {u"", u"AAAA", u"AAAAAAAAAAAA"}) {
        EXPECT_EQ(raised_code([&] { static_cast<void>(salsa.Decrypt(text)); }),
                  status::salsa_bad_length);
    }
}

}  // namespace
}  // namespace vexlo::test
