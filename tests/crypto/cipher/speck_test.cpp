/*
 * Tests the Speck component in all its block and key sizes. The published examples establish the
 * bare block cipher, which then serves as the tool for checking the CBC, OFB and ECB file layouts
 * against their definitions, with Crypto++ as a second opinion for one size. The last test walks a
 * single component through settings that do not fit together.
 */
#include <cryptopp/modes.h>
#include <cryptopp/speck.h>

#include "crypto/speck_salsa/SPECKObj.h"
#include "tests/crypto/cipher/support.h"

namespace vexlo::test {
namespace {

using enum TSPECKWordSizeBits;
using enum TSPECKKeySizeWords;
using enum TSPECKType;

/// From appendix C of the designers' paper, and written as there: most significant byte first.
struct Example {
    TSPECKWordSizeBits word_size;
    TSPECKKeySizeWords key_words;
    const char* key;
    const char* plain;
    const char* ciphertext;
};

// Other tests pick rows by position: 0, 1, 4, 5 and 9 give blocks of 4, 6, 8, 12 and 16 bytes, and
// row 9 is also the size compared with Crypto++. Add new rows at the end.
constexpr Example examples[] = {
    {wsb16, ksw4, "1918 1110 0908 0100", "6574 694c", "a868 42f2"},
    {wsb24, ksw3, "121110 0a0908 020100", "20796c 6c6172", "c049a5 385adc"},
    {wsb24, ksw4, "1a1918 121110 0a0908 020100", "6d2073 696874", "735e10 b6445d"},
    {wsb32, ksw3, "13121110 0b0a0908 03020100", "74614620 736e6165", "9f7952ec 4175946c"},
    {wsb32, ksw4, "1b1a1918 13121110 0b0a0908 03020100", "3b726574 7475432d", "8c6fa548 454e028b"},
    {wsb48, ksw2, "0d0c0b0a0908 050403020100", "65776f68202c 656761737520",
     "9e4d09ab7178 62bdde8f79aa"},
    {wsb48, ksw3, "151413121110 0d0c0b0a0908 050403020100", "656d6974206e 69202c726576",
     "2bf31072228a 7ae440252ee6"},
    {wsb64, ksw2, "0f0e0d0c0b0a0908 0706050403020100", "6c61766975716520 7469206564616d20",
     "a65d985179783265 7860fedf5c570d18"},
    {wsb64, ksw3, "1716151413121110 0f0e0d0c0b0a0908 0706050403020100",
     "7261482066656968 43206f7420746e65", "1be4cf3a13135566 f9bc185de03c1886"},
    {wsb64, ksw4, "1f1e1d1c1b1a1918 1716151413121110 0f0e0d0c0b0a0908 0706050403020100",
     "65736f6874206e49 202e72656e6f6f70", "4109010405c0f53e 4eeeb48d9c188f43"},
};

// Reverses the whole string, which turns round the bytes in each word and the words themselves:
// "6574 694c" becomes 4c 69 74 65, the order in which the component takes them.
Bytes reversed(const char* hex) {
    const Bytes bytes = from_hex(hex);
    return {bytes.rbegin(), bytes.rend()};
}

TSPECKEncryption make(const Example& example, TSPECKType type, TPaddingMode padding) {
    return {example.word_size,  example.key_words, as_text(reversed(example.key)), type, padding,
            TConvertType::hexa, TUnicode::yesUni};
}

/// The bare block cipher: ECB with a user's IV writes none.
TSPECKEncryption make_bare(const Example& example) {
    TSPECKEncryption speck = make(example, stECB, TPaddingMode::nopadding);
    speck.SetIVMode(TIVMode::userdefined);
    return speck;
}

// `b` must be at least as long as `a`; whatever it has beyond that is ignored. The chaining test
// relies on this when it passes a file that is one block longer.
Bytes sum(Bytes a, ByteView b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] ^= b[i];
    return a;
}

TEST(Speck, GivesThePublishedExamplesOfAllTenSizes) {
    for (const Example& example : examples) {
        TSPECKEncryption speck = make_bare(example);
        EXPECT_EQ(encrypted(speck, reversed(example.plain)), reversed(example.ciphertext));
        EXPECT_EQ(decrypted(speck, reversed(example.ciphertext)), reversed(example.plain));
    }
}

// The chunk is no multiple of 6 or 12 bytes, and no other library has those blocks. So the modes
// are held against their definitions.
TEST(Speck, ChainsBlocksOfEverySizeAcrossChunks) {
    for (const Example& example :
         {examples[0], examples[1], examples[4], examples[5], examples[9]}) {
        TSPECKEncryption ecb = make_bare(example);
        const std::size_t block_size = reversed(example.plain).size();
        const Bytes plain = seeded_bytes(160'100);
        // Ranges from 1 to a whole block and is never 0, as PKCS7 requires. With 160'100 bytes,
        // blocks of 6 leave 2 over and need 4 more, while blocks of 4 leave none and gain a full
        // block of 4.
        const std::size_t padding = block_size - plain.size() % block_size;
        // The parentheses matter: this is `padding` bytes of the value `padding`, where braces
        // would make a list of two bytes.
        const Bytes padded = joined(plain, Bytes(padding, padding));

        for (const TSPECKType type : {stCBC, stOFB}) {
            TSPECKEncryption speck = make(example, type, TPaddingMode::PKCS7);
            const Bytes file = encrypted(speck, plain);
            // Has to stop the test on failure, since the spans and sums below depend on these
            // lengths.
            ASSERT_EQ(file.size(), block_size + padded.size());
            const Bytes ciphertext = as_bytes(ByteView(file).subspan(block_size));
            if (type == stCBC) {
                // CBC encrypts each plaintext block XORed with the ciphertext block before it, or
                // with the IV for the first. `file` is the IV followed by the ciphertext, so it
                // already lines up one block late, and a single ECB pass gives every block at
                // once.
                EXPECT_EQ(encrypted(ecb, sum(padded, file)), ciphertext) << block_size;
            } else {
                const Bytes keystream = sum(padded, ciphertext);
                // In OFB each keystream block is the encryption of the one before, beginning with
                // the IV. Putting the IV in front and cutting off the last block lines up every
                // input with its output.
                Bytes previous = joined(as_bytes(ByteView(file).first(block_size)), keystream);
                previous.resize(keystream.size());
                EXPECT_EQ(encrypted(ecb, previous), keystream) << block_size;
            }
            EXPECT_EQ(decrypted(speck, file), plain) << block_size;
        }
    }
}

// Files of this layout exist: ECB with a random IV puts one unused block in front, like the other
// modes, and decryption takes it off.
TEST(Speck, PutsARandomIVInFrontInECBToo) {
    for (const Example& example : examples) {
        const std::size_t block_size = reversed(example.plain).size();
        const Bytes plain = seeded_bytes(3 * block_size + 1);
        Bytes padded = plain;
        // One byte past three blocks leaves block_size - 1 bytes to fill, and PKCS7 fills them
        // with that same number: blocks of 4 turn 13 bytes into 16 with three bytes of 3.
        padded.resize(4 * block_size, static_cast<std::uint8_t>(block_size - 1));

        TSPECKEncryption speck = make(example, stECB, TPaddingMode::PKCS7);
        const Bytes file = encrypted(speck, plain);
        ASSERT_EQ(file.size(), block_size + padded.size());
        TSPECKEncryption bare = make_bare(example);
        // Equality with plain ECB shows that the block in front does not enter into the
        // encryption.
        EXPECT_EQ(as_bytes(ByteView(file).subspan(block_size)), encrypted(bare, padded));
        // Encrypting again must draw a new block, so a fixed one would fail here.
        EXPECT_NE(as_bytes(ByteView(encrypted(speck, plain)).first(block_size)),
                  as_bytes(ByteView(file).first(block_size)));
        EXPECT_EQ(decrypted(speck, file), plain);
        // A single byte is shorter than the smallest block, so there is no IV to take off.
        EXPECT_THROW(static_cast<void>(decrypted(speck, as_bytes(ByteView(file).first(1)))),
                     EZeduduVere);
    }
}

TEST(Speck, AgreesWithCryptoPP) {
    const Bytes key = reversed(examples[9].key);
    const Bytes iv = seeded_bytes(16, 2);
    // 203 whole blocks, because neither side pads here.
    const Bytes plain = seeded_bytes(16 * 203);
    Bytes theirs(plain.size());
    CryptoPP::CBC_Mode<CryptoPP::SPECK128>::Encryption peer(key.data(), key.size(), iv.data());
    peer.ProcessData(theirs.data(), plain.data(), plain.size());

    // The IV is passed in by the caller and not written to the output, so both results compare
    // without removing a first block.
    TSPECKEncryption speck(wsb64, ksw4, as_text(key), stCBC, TPaddingMode::nopadding,
                           TConvertType::hexa, TUnicode::yesUni, as_text(iv));
    EXPECT_EQ(encrypted(speck, plain), theirs);
    EXPECT_EQ(decrypted(speck, theirs), plain);
}

TEST(Speck, RefusesSizesThatDoNotFit) {
    using testing::StartsWith;
    // The steps below build on each other, each changing one setting of the same component, so
    // their order matters. A new component has four key words, as the message after the change to
    // 48-bit words shows.
    TSPECKEncryption speck;
    const auto encrypt = [&] { static_cast<void>(speck.Encrypt(u"text")); };
    EXPECT_EQ(raised_message([&] { speck.SetKeySizeWords(ksw2); }),
              "KeySizeWords = 2 can be used only with wordSizeBits = 48 or wordSizeBits = 64");
    speck.SetKey(u"ABCDEFGHIJKLMNOP");
    speck.SetIVMode(TIVMode::userdefined);
    speck.SetIV(u"12345678");

    // The word size is accepted even though four key words do not suit it; the mismatch is
    // reported only on encryption. That lets a caller change both settings one after the other.
    speck.SetWordSizeBits(wsb48);
    EXPECT_THAT(raised_message(encrypt), StartsWith("KeySizeWords = 4 can"));
    speck.SetWordSizeBits(wsb16);
    EXPECT_THAT(raised_message([&] { speck.SetKeySizeWords(ksw3); }),
                StartsWith("KeySizeWords = 3 can"));
    // The refused call left the key at four words, which at 16 bits each make 8 bytes, but the key
    // set above has 16.
    EXPECT_EQ(raised_message(encrypt), "Keylength incorrect, must be 8");
    speck.SetWordSizeBits(wsb64);
    speck.SetKeySizeWords(ksw2);
    // Two words of 64 bits match the 16-byte key at last, so the check reaches the IV, which has 8
    // bytes for a block of 16.
    EXPECT_EQ(raised_message(encrypt), "IV length incorrect, must be 16");
}

}  // namespace
}  // namespace vexlo::test
