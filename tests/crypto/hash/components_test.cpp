/*
 * Compares TSHA2Hash and TSHA3Hash with OpenSSL, mostly through their common base THashComponent,
 * so that one test body serves all algorithms. A helper builds the components with differing
 * sizes, output formats and versions and passes each to the body with OpenSSL's name for it; a
 * second one encodes OpenSSL's bytes in the component's own format, so that texts are compared.
 * The tests go on to streams that fail or trickle, progress reports, HMAC keys and tags, refused
 * settings, and the functions reserved for XOF mode.
 */
#include <numeric>

#include <gtest/gtest.h>

#include "crypto/files/FileStream.h"
#include "crypto/hash/HashObj.h"
#include "tests/crypto/hash/peer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

using enum TConvertType;
using enum TUnicode;

/// Calls `check` with a component for each algorithm, and OpenSSL's name for it.
void for_each_algorithm(const std::function<void(THashComponent&, const std::string&)>& check) {
    // The component is taken by value and `check` gets a reference to that copy, so a body may
    // change settings without affecting the other algorithms. The trace adds the algorithm's name
    // to failure messages.
    const auto run = [&](auto component, const std::string& name) {
        SCOPED_TRACE(name);
        check(component, name);
    };
    run(TSHA2Hash(), "SHA256");
    run(TSHA2Hash(384, base32, yesUni), "SHA384");
    run(TSHA2Hash(512, base64, yesUni), "SHA512");
    run(TSHA3Hash(), "SHA3-256");
    run(TSHA3Hash(224, base64url, yesUni), "SHA3-224");
    // The fourth argument selects XOF mode, where 256 goes with SHAKE128 and 512 with SHAKE256.
    // The 2696 bits are 337 bytes, one more than two SHAKE128 blocks of 168, so the output needs a
    // third block.
    run(TSHA3Hash(2696, hexa, yesUni, 256), "SHAKE128");
    run(TSHA3Hash(64, raw, yesUni, 512), "SHAKE256");
}

// Size and format are read from the component at the time of the call, so call this after changing
// its settings.
Text expected_digest(const THashComponent& hash, const std::string& name, ByteView message) {
    return encode(openssl_digest(name, message, hash.hashSizeBits() / 8), hash.outputFormat());
}

/// Delivers a few bytes at a time, and fails on reaching `bad_position`.
struct TricklingStream : TMemoryStream {
    using TMemoryStream::TMemoryStream;
    std::size_t Read(ByteSpan buffer) override {
        // The position is checked before reading, not within a read. With bad_position 900, reads
        // of 7 bytes reach 896 and then 903, and the next call throws.
        if (Position() >= bad_position) throw Exception("Input/output error");
        return TMemoryStream::Read(buffer.first(std::min<std::size_t>(buffer.size(), 7)));
    }
    std::uint64_t bad_position = UINT64_MAX;
};

// Hashes `length` zero bytes and returns the progress seen at each notification. The result also
// depends on the progress the component had before, since setting the same value again is no
// change.
std::vector<int> progress_of(THashComponent& hash, std::size_t length) {
    std::vector<int> values;
    hash.SetOnChange([&](TCryptBase* sender) {
        EXPECT_EQ(sender, &hash);
        values.push_back(hash.Progress());
    });
    TMemoryStream stream{Bytes(length)};
    hash.HashStream(stream);
    // The handler refers to the local `values`, so it must be removed before this function
    // returns.
    hash.SetOnChange({});
    EXPECT_FALSE(hash.OnChange());
    return values;
}

TEST(HashComponents, StartWith256BitsInHexa) {
    EXPECT_EQ(TSHA2Hash().Hash(u"abc"),
              u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(TSHA3Hash().Hash(u"abc"),
              u"3A985DA74FE225B2045C172D6BD390BD855F086E3E9D525B46BFE24511431532");
}

TEST(HashComponents, TurnTextsIntoBytesAsUnicodeSays) {
    for_each_algorithm([](THashComponent& hash, const std::string& name) {
        EXPECT_EQ(hash.Hash(u""), expected_digest(hash, name, {}));
        // As Unicode, the two characters become five bytes of UTF-8.
        EXPECT_EQ(hash.Hash(u"é€"), expected_digest(hash, name, from_hex("c3a9 e282ac")));
        hash.SetUnicode(noUni);
        EXPECT_EQ(hash.Unicode(), noUni);
        // Without Unicode each character becomes one byte, with € at 80 as in Windows-1252. The
        // Cyrillic letter below has no such byte, so it raises an error instead of being replaced.
        EXPECT_EQ(hash.Hash(u"é€"), expected_digest(hash, name, from_hex("e9 80")));
        EXPECT_EQ(raised_code([&] { (void)hash.Hash(u"Ж"); }), status::character_without_byte);
    });
}

TEST(HashComponents, AgreeWithOpenSslOnFilesAroundBlockAndChunkBoundaries) {
    const TemporaryFolder folder;
    // SHA-256 has blocks of 64 bytes and SHA-512 of 128; from 56 and 112 bytes on, the length no
    // longer fits into the last block and padding takes another. 136, 144 and 168 are the block
    // sizes of SHA3-256 and SHAKE256, SHA3-224, and SHAKE128. Boundary 1 brings in the empty file.
    for (const int boundary : {1, 56, 64, 112, 128, 136, 144, 168, 10'000, 20'000, 25'600}) {
        for (const int length : {boundary - 1, boundary, boundary + 1}) {
            const Bytes bytes = seeded_bytes(length);
            write_file(folder / "file", bytes);
            for_each_algorithm([&](THashComponent& hash, const std::string& name) {
                EXPECT_EQ(hash.HashFile(folder / "file"), expected_digest(hash, name, bytes))
                    << length;
            });
        }
    }
}

TEST(HashComponents, AgreeWithOpenSslOnAFileThatIsReadInTheLargestChunks) {
    const TemporaryFolder folder;
    // That is 101 * 131072 = 13,238,272 bytes, so one percent of the file is more than 128 KiB.
    const Bytes bytes = seeded_bytes(101 << 17);
    write_file(folder / "file", bytes);
    TSHA2Hash sha2;
    TSHA3Hash shake(256, hexa, yesUni, 256);
    EXPECT_EQ(sha2.HashFile(folder / "file"), expected_digest(sha2, "SHA256", bytes));
    EXPECT_EQ(shake.HashFile(folder / "file"), expected_digest(shake, "SHAKE128", bytes));
}

TEST(HashComponents, HashAllOfAStreamOrFail) {
    const Bytes bytes = seeded_bytes(1000);
    for_each_algorithm([&](THashComponent& hash, const std::string& name) {
        TricklingStream stream(bytes);
        // Starting at the end shows that HashStream goes back to the beginning; otherwise it would
        // return the digest of an empty message.
        stream.SetPosition(bytes.size());
        EXPECT_EQ(hash.HashStream(stream), expected_digest(hash, name, bytes));

        stream.bad_position = 900;
        // The error has to reach the caller, as a digest of the part read so far would look like a
        // valid result.
        EXPECT_EQ(raised_message([&] { hash.HashStream(stream); }), "Input/output error");
        // A completed run ends at 100, so the failed one must have reset the progress and not have
        // finished it.
        EXPECT_LT(hash.Progress(), 100);
    });
}

TEST(HashComponents, RewindAFileThatHasBeenRead) {
    const TemporaryFolder folder;
    write_file(folder / "file", bytes_of("abc"));
    // One open file serves all the components, so each one after the first finds it already read
    // to the end.
    TFileStream file(folder / "file");
    for_each_algorithm([&](THashComponent& hash, const std::string& name) {
        EXPECT_EQ(hash.HashStream(file), expected_digest(hash, name, bytes_of("abc")));
    });
}

TEST(HashComponents, LeaveProgressAloneWhenAFileDoesNotOpen) {
    const TemporaryFolder folder;
    TSHA3Hash hash;
    // A value that no run has produced, so that any reset before the file is open would show.
    hash.SetProgress(40);
    EXPECT_THROW(hash.HashFile(folder / "missing"), EFileError);
    EXPECT_THROW(hash.HashFile(folder.path()), EFileError);
    EXPECT_EQ(hash.Progress(), 40);
}

TEST(HashComponents, ReportEachChangeOfProgress) {
    using Values = std::vector<int>;
    Values every_percentage(101);
    std::iota(every_percentage.begin(), every_percentage.end(), 0);

    TSHA2Hash sha2;
    // Just changes are reported. The fresh component is at 0 already, so its first value comes
    // after one 64-byte block of 100 bytes. Later runs start from the 100 left by the run before
    // and therefore report 0 first, so the order of these calls matters.
    EXPECT_EQ(progress_of(sha2, 100), (Values{64, 100}));
    EXPECT_EQ(progress_of(sha2, 99'999), every_percentage);
    sha2.SetHashSizeBits(512);
    // SHA-512 has blocks of 128 bytes, so 100 bytes contain no full block and nothing is reported
    // between 0 and 100.
    EXPECT_EQ(progress_of(sha2, 100), (Values{0, 100}));

    TSHA3Hash sha3;
    EXPECT_EQ(progress_of(sha3, 0), (Values{100}));
    // The values correspond to steps of 10,000 bytes: 10,000 of 25,000 is 40 percent, 20,000 is
    // 80, and the rest completes it.
    EXPECT_EQ(progress_of(sha3, 25'000), (Values{0, 40, 80, 100}));
    EXPECT_EQ(progress_of(sha3, 2'000'001), every_percentage);
}

TEST(HashComponents, TakeAnHmacKeyAsOneBytePerCharacter) {
    for_each_algorithm([](THashComponent& hash, const std::string& name) {
        EXPECT_EQ(raised_code([&] { (void)hash.HMAC(u"", u"Ж"); }), status::character_without_byte);

        // The key is given one byte per character while the text is UTF-8, so é is e9 in the key
        // and c3a9 in the text.
        const Bytes key = from_hex("e9 80");
        const Bytes text = from_hex("c3a9");
        const int bits = hash.hashSizeBits();
        // For SHAKE the expected value comes from our own hmac_shake, so these cases test how the
        // component converts and encodes, not the MAC itself. The bound pointers refer to `key`
        // and `text`, which outlive the call.
        const Routine over_shake = std::bind_front(hmac_shake, text.data(), 2, key.data(), 2, bits,
                                                   name == "SHAKE128" ? 256 : 512);
        const Bytes mac = name.starts_with("SHAKE") ? output_of(bits / 8, over_shake)
                                                    : openssl_hmac(name, key, text);
        EXPECT_EQ(hash.HMAC(u"é", u"é€"), encode(mac, hash.outputFormat()));
    });
}

TEST(HashComponents, VerifyAnHmac) {
    for_each_algorithm([](THashComponent& hash, const std::string&) {
        // The two families report a wrong tag with different codes.
        const crypto_status mismatch = dynamic_cast<TSHA2Hash*>(&hash) ? -106 : -1007;
        const auto verify = [&](ByteView tag) {
            return hash.VerifyHMAC(u"text", u"key", encode(tag, hash.outputFormat()));
        };
        SecretBytes tag = decode(hash.HMAC(u"text", u"key"), hash.outputFormat());
        const std::size_t size = tag.size();
        EXPECT_EQ(verify(tag), 0);
        // A tag that is one byte short is a mismatch, although all the bytes it has are right.
        EXPECT_EQ(verify(ByteView(tag).first(size - 1)), mismatch);
        EXPECT_EQ(verify({}), mismatch);
        tag.push_back(0);
        EXPECT_EQ(verify(tag), 0);
        tag[size - 1] ^= 1;
        EXPECT_EQ(verify(tag), mismatch);

        // Not text of the format at all: a wrong tag like any other, for each format.
        const std::pair<TConvertType, const char16_t*> undecodable[] = {{hexa, u"0G"},
                                                                        {base32, u"A1======"},
                                                                        {base64, u"QQ="},
                                                                        {base64url, u"+/+/"},
                                                                        {raw, u"Ж"}};
        for (const auto& [format, text] : undecodable) {
            // The tag's text is read in the component's output format, so the format is set before
            // each check.
            hash.SetOutputFormat(format);
            EXPECT_EQ(hash.VerifyHMAC(u"", u"", text), mismatch) << static_cast<int>(format);
        }
    });
}

TEST(HashComponents, RefuseBadSettingsAndKeepTheOldOnes) {
    TSHA2Hash sha2(384, hexa, yesUni);
    TSHA3Hash sha3(224, hexa, yesUni);
    TSHA3Hash xof(40, hexa, yesUni, 512);
    const char* bad_sha2_size = "Incorrect size of the hash, must be 256, 384 or 512";
    const char* bad_sha3_size = "The size of the hash is incorrect, must be 224, 256, 384 or 512";
    const char* bad_length = "The SHA 3 XOF output length must be a multiple of 8!";
    const char* bad_version = "The version is incorrect, must be 256 or 512";
    // Setters and constructors must refuse alike. The last case has both a bad length and a bad
    // version and expects the message about the version, so that is checked first. -8 is a
    // multiple of 8 and needs a message of its own.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { sha2.SetHashSizeBits(224); }, bad_sha2_size},
        {[] { (void)TSHA2Hash(1024, hexa, yesUni); }, bad_sha2_size},
        {[&] { sha3.SetHashSizeBits(160); }, bad_sha3_size},
        {[] { (void)TSHA3Hash(64, hexa, yesUni); }, bad_sha3_size},
        {[&] { xof.SetHashSizeBits(100); }, bad_length},
        {[] { (void)TSHA3Hash(100, hexa, yesUni, 256); }, bad_length},
        {[&] { xof.SetHashSizeBits(-8); }, "The SHA 3 XOF output length must not be negative!"},
        {[&] { xof.SetVersion(128); }, bad_version},
        {[] { (void)TSHA3Hash(100, hexa, yesUni, 128); }, bad_version},
    };
    for (const auto& [action, message] : cases) EXPECT_EQ(raised_message(action), message);
    // The components still hold what they were constructed with, so a refused value is never
    // stored.
    EXPECT_EQ(sha2.hashSizeBits(), 384);
    EXPECT_EQ(sha3.hashSizeBits(), 224);
    EXPECT_EQ(xof.hashSizeBits(), 40);
    EXPECT_EQ(xof.version(), 512);
    EXPECT_EQ(xof.AType(), TSHA3Type::txof);
}

TEST(Sha3Component, KeepsAnXofLengthThatSha3ThenRefuses) {
    // An XOF may have length 0, which gives an empty text and no error.
    TSHA3Hash hash(0, hexa, yesUni, 256);
    EXPECT_EQ(hash.Hash(u"abc"), u"");

    // 1000 bits are 125 whole bytes, fine for an XOF. SetType does not object to the size, so the
    // conflict with SHA-3 comes out when something is hashed.
    hash.SetHashSizeBits(1000);
    hash.SetType(TSHA3Type::tsha);
    TricklingStream unreadable;
    // Any read would now throw "Input/output error", so getting -1004 proves that the size is
    // checked before the stream is touched.
    unreadable.bad_position = 0;
    EXPECT_EQ(raised_code([&] { (void)hash.Hash(u"abc"); }), -1004);
    EXPECT_EQ(raised_code([&] { hash.HashStream(unreadable); }), -1004);
    EXPECT_EQ(raised_code([&] { (void)hash.HMAC(u"abc", u"key"); }), -1004);
    EXPECT_EQ(raised_code([&] { (void)hash.VerifyHMAC(u"abc", u"key", u"00"); }), -1004);
}

TEST(Sha3Component, OffersTheCustomisedFunctionsInXofModeOnly) {
    TSHA3Hash hash(256, hexa, yesUni, 256);
    // The length is given explicitly because the text starts with a null character, which would
    // otherwise end it.
    EXPECT_EQ(hash.cSHAKEHash({u"\0\1\2\3", 4}, u"Email Signature"),
              u"C1C36925B6409A04F1B504FCBCA9D82B4017277CB5ED2B2065FC1D3814D5AAF5");
    EXPECT_EQ(hash.TupleHash({Text(u"\0\1\2", 3), u"\x10\x11\x12\x13\x14\x15"}, u"My Tuple App"),
              u"75CDB20FF4DB1154E841D758E24160C54BAE86EB8C13E7F5F40EB35588E96DFB");
    // A tuple without items differs from a tuple with one empty item, because each item is hashed
    // together with its length.
    EXPECT_NE(hash.TupleHash({}, u""), hash.TupleHash({u""}, u""));
    hash.SetVersion(512);
    const Bytes mac =
        openssl_kmac("KMAC256", bytes_of("clé"), bytes_of("thé"), bytes_of("salé"), 32);
    // Unlike an HMAC key, the key here becomes UTF-8, as the text does.
    EXPECT_EQ(hash.KMACHash(u"clé", u"thé", u"salé"), encode(mac, hexa));

    hash.SetType(TSHA3Type::tsha);
    const char* refusal = "This function can only be used in txof mode";
    EXPECT_EQ(raised_message([&] { (void)hash.cSHAKEHash(u"", u""); }), refusal);
    EXPECT_EQ(raised_message([&] { (void)hash.KMACHash(u"", u"", u""); }), refusal);
    EXPECT_EQ(raised_message([&] { (void)hash.TupleHash({}, u""); }), refusal);
}

}  // namespace
}  // namespace vexlo::test
