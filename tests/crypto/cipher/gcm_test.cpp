/*
 * Holds the AES-GCM component against published vectors and OpenSSL, then against its own rules
 * for forged, changing, oversized and misdirected input. The parameterised tests run once per
 * kernel and seal through in-memory streams, with OpenSSL repeating the work under the same key,
 * IV and additional data. When the component picks its own IV, the tests read it back from the
 * front of the output before they ask OpenSSL. The remaining tests check what a failure leaves
 * behind in streams, texts and files.
 */
#include <cstring>

#include "crypto/aes/AESObj.h"
#include "tests/crypto/cipher/openssl.h"
#include "tests/crypto/cipher/support.h"
#include "tests/support/stack.h"

namespace vexlo::test {
namespace {

// The key length is computed as an enum value from the size in bytes: 16 gives 0, 24 gives 1 and
// 32 gives 2. Other sizes have no place here.
TAESGCM make(ByteView key) {
    const auto length = static_cast<TAESKeyLength>(key.size() / 8 - 2);
    return {length, as_text(key), TConvertType::hexa, TUnicode::noUni};
}

// With a user-defined IV the output holds the ciphertext alone, so it compares directly with
// OpenSSL's. The overload without an IV yields output that starts with 12 bytes of IV.
TAESGCM make(ByteView key, ByteView iv, ByteView additional_data) {
    TAESGCM gcm = make(key);
    gcm.SetIVMode(TIVMode::userdefined);
    gcm.SetIV(as_text(iv));
    gcm.SetAdditionalData(as_text(additional_data));
    return gcm;
}

// The defaulted comparison covers ciphertext and tag together, so one EXPECT_EQ checks both.
struct Sealed {
    Bytes data;
    Bytes tag;
    bool operator==(const Sealed&) const = default;
};

Sealed seal(TAESGCM& gcm, ByteView plain) {
    TMemoryStream source(plain);
    TMemoryStream data;
    TMemoryStream tag;
    gcm.EncryptAndGenerateFromStream(source, data, tag);
    return {as_bytes(data.Memory()), as_bytes(tag.Memory())};
}

// The order is fixed: additional data goes in before the message, and the tag exists only once the
// message is finished. The braces in the return guarantee that, because a braced list is evaluated
// from left to right.
Sealed seal_with_openssl(ByteView key, ByteView iv, ByteView additional_data, ByteView plain) {
    OpenSslAes peer(OpenSslAes::encrypt, "GCM", key, iv);
    peer.Update(additional_data, nullptr);
    return {peer.Process(plain), peer.Tag()};
}

/// The result, and all that reached the destination.
std::pair<crypto_status, Bytes> unseal(TAESGCM& gcm, const Sealed& sealed) {
    TMemoryStream source(sealed.data);
    TMemoryStream tag(sealed.tag);
    TMemoryStream plain;
    const crypto_status result = gcm.DecryptAndVerifyFromStream(source, plain, tag);
    return {result, as_bytes(plain.Memory())};
}

class AesGcm : public KernelTest {};
// Each row keeps the features of the row before it, so "vaes" still has what "hardware" names.
INSTANTIATE_TEST_SUITE_P(, AesGcm,
                         testing::Values(Kernel{"portable", cpu::none},
                                         Kernel{"hardware", cpu::aes | cpu::clmul},
                                         Kernel{"vaes", cpu::aes | cpu::clmul | cpu::vaes}),
                         KernelTest::Name);

// The test cases 1, 2, 4, 5 and 16 of McGrew and Viega's paper.
TEST_P(AesGcm, GivesThePublishedExamples) {
    const std::string zeros(32, '0');
    const std::string key = "feffe9928665731c6d6a8f9467308308";
    const std::string header = "feedfacedeadbeeffeedfacedeadbeefabaddad2";
    const std::string message =
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
        "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39";
    // `start` holds just the first bytes of the ciphertext. The tag is computed over all of it, so
    // a mistake further on still shows there.
    const struct {
        std::string key, iv, additional_data, plain, start, tag;
    } examples[] = {
        {zeros, zeros.substr(8), "", "", "", "58e2fccefa7e3061367f1d57a4e7455a"},
        {zeros, zeros.substr(8), "", zeros, "0388dace60b6a392", "ab6e47d42cec13bdf53a67b21257bddf"},
        {key, "cafebabefacedbaddecaf888", header, message, "42831ec221777424",
         "5bc94fbc3221a5db94fae95ae7121a47"},
        {key, "cafebabefacedbad", header, message, "61353b4c2806934a",
         "3612d2e79e3b0785561be14aaca2fccb"},
        {key + key, "cafebabefacedbaddecaf888", header, message, "522dc1f099567d07",
         "76fc6ece0f4e1768cddf8853bb2d551b"},
    };
    for (const auto& example : examples) {
        TAESGCM gcm =
            make(from_hex(example.key), from_hex(example.iv), from_hex(example.additional_data));
        const Text plain = as_text(from_hex(example.plain));
        Text tag;
        const Text text = gcm.EncryptAndGenerate(plain, tag);
        EXPECT_THAT(to_hex(decode(text, TConvertType::hexa)), testing::StartsWith(example.start));
        EXPECT_EQ(to_hex(decode(tag, TConvertType::hexa)), example.tag);

        // Starting from other text shows that success replaces the old content instead of
        // appending to it.
        Text opened = u"old";
        EXPECT_EQ(gcm.DecryptAndVerify(text, tag, opened), status::ok);
        EXPECT_EQ(opened, plain);
    }
}

TEST_P(AesGcm, AgreesWithOpenSslAtEveryBoundary) {
    for (const std::size_t size : telling_sizes) {
        // The remainder picks the key length, so all three occur: size 15 gives 16 bytes, size 16
        // gives 24 and size 17 gives 32.
        const Bytes key = seeded_bytes(16 + 8 * (size % 3), 2);
        const Bytes plain = seeded_bytes(size);
        TAESGCM gcm = make(key);

        const Sealed ours = seal(gcm, plain);
        // The component chose this IV itself, so OpenSSL can repeat the message only after reading
        // it from the output.
        const Bytes iv = as_bytes(ByteView(ours.data).first(12));
        Sealed theirs = seal_with_openssl(key, iv, {}, plain);
        theirs.data = joined(iv, theirs.data);
        EXPECT_EQ(ours, theirs) << size;
        // Opening OpenSSL's result rather than our own keeps a mistake shared by both of our
        // directions from cancelling out.
        EXPECT_EQ(unseal(gcm, theirs), std::pair(status::ok, plain)) << size;
    }
}

TEST_P(AesGcm, AgreesWithOpenSslOnAnyIVAndAdditionalData) {
    // The IV grows from 1 to 70 bytes, passing through 12, the one length that GCM uses directly
    // instead of hashing. Additional data reaches 1190 bytes and the message 1050, mostly with
    // partial blocks; turn 16 gives whole blocks of both, 272 and 240 bytes.
    for (unsigned turn = 1; turn <= 70; ++turn) {
        const Bytes key = seeded_bytes(32, turn);
        const Bytes iv = seeded_bytes(turn, 100);
        const Bytes additional_data = seeded_bytes(17 * turn, 101);
        const Bytes plain = seeded_bytes(15 * turn, 102);
        TAESGCM gcm = make(key, iv, additional_data);
        EXPECT_EQ(seal(gcm, plain), seal_with_openssl(key, iv, additional_data, plain)) << turn;
    }
}

TEST_P(AesGcm, WrapsItsCounterWithoutACarry) {
    // This IV was solved for: under this key it hashes to the counter block FF ... FF FD. The
    // count wraps in the first group of blocks that a kernel takes at once.
    const Bytes key = from_hex("000102030405060708090a0b0c0d0e0f");
    const Bytes iv = from_hex("c09033d6305105036ccbc886f3ea68ba");
    TAESGCM gcm = make(key, iv, {});
    Sealed sealed = seal(gcm, Bytes(40 * 16));
    EXPECT_EQ(sealed, seal_with_openssl(key, iv, {}, Bytes(40 * 16)));
    // The plaintext was zero, so the ciphertext is the encrypted counter blocks themselves, and
    // decrypting them block by block reveals each count. The first data block uses FF ... FE, one
    // past the start, and the fortieth uses FD + 40, which wraps to 0x25. The ffffffff in front of
    // it shows that no carry left the low 32 bits.
    make_aes(key)->Decrypt(sealed.data);
    EXPECT_THAT(to_hex(sealed.data), testing::EndsWith("ffffffff00000025"));
}

#ifndef __SANITIZE_ADDRESS__
TEST_P(AesGcm, LeavesNoPowerOfTheHashKeyOnTheStack) {
    // GCM's hash key is the encryption of a zero block. It is worked out here, outside the
    // recorded call, to learn which values to look for.
    const std::shared_ptr<const BlockCipher> aes = make_aes(seeded_bytes(32, 3));
    Ghash::Block hash_key{};
    aes->Encrypt(hash_key);
    const Ghash powers_of(hash_key);
    // Both objects live and die inside the lambda, so what is searched afterwards is what they
    // left behind. Opening takes the ciphertext that sealing left in `data`, which is why its tag
    // must match.
    const Bytes stack = stack_after([&] {
        Bytes data(4096 + 40);  // Groups of every kernel, and blocks after them.
        Gcm sealing(aes, Bytes(12), bytes_of("header"));
        EXPECT_EQ(sealing.Encrypt(data), status::ok);
        Gcm opening(aes, Bytes(12), bytes_of("header"));
        EXPECT_EQ(opening.Decrypt(data), status::ok);
        EXPECT_EQ(opening.Verify(sealing.Tag()), status::ok);
    });
    // The kernels multiply by each power, and by the sum of its halves, in each half.
    const auto left = [&](const std::array<std::uint64_t, 2>& words) {
        // Searches at every byte offset, so a spilled copy is found whatever its alignment.
        return ::memmem(stack.data(), stack.size(), words.data(), sizeof words) != nullptr;
    };
    for (const ghash::Element& power : powers_of.KeyPowers()) {
        const std::uint64_t halves = power.low ^ power.high;
        EXPECT_FALSE(left({power.low, power.high}));
        EXPECT_FALSE(left({halves, halves}));
    }
}
#endif

TEST(GcmComponent, HandsOutNothingUnlessTheTagIsRight) {
    TAESGCM gcm = make(seeded_bytes(16));
    // Longer than one chunk of 160'000 bytes, so a component that wrote each chunk before checking
    // the tag would be caught with output.
    const Sealed genuine = seal(gcm, seeded_bytes(160'100));
    // Each entry spoils a fresh copy of the genuine message, except the last, which changes the
    // component instead. That change outlives its turn, so the entry has to stay at the end, or
    // later forgeries would fail for its sake and not their own.
    const std::function<void(Sealed&)> forgeries[] = {
        [](Sealed& s) { s.data.front() ^= 1; }, [](Sealed& s) { s.data.back() ^= 0x80; },
        [](Sealed& s) { s.data.pop_back(); },   [](Sealed& s) { s.tag.back() ^= 1; },
        [](Sealed& s) { s.tag.pop_back(); },    [](Sealed& s) { s.tag.push_back(0); },
        [](Sealed& s) { s.tag.clear(); },       [&](Sealed&) { gcm.SetAdditionalData(u"other"); },
    };
    const TemporaryFolder folder;
    write_file(folder / "plain", bytes_of("old"));
    for (const auto& forge : forgeries) {
        Sealed forged = genuine;
        forge(forged);
        // The empty destination is the point: failure has to be known before the first byte of
        // plaintext is handed out.
        EXPECT_EQ(unseal(gcm, forged), std::pair(-200, Bytes{}));

        Text plain = u"old";
        EXPECT_EQ(gcm.DecryptAndVerify(encode(forged.data, TConvertType::hexa),
                                       encode(forged.tag, TConvertType::hexa), plain),
                  -200);
        EXPECT_EQ(plain, u"old");

        write_file(folder / "data", forged.data);
        write_file(folder / "tag", forged.tag);
        EXPECT_EQ(gcm.DecryptAndVerifyFromFile(folder / "data", folder / "plain", folder / "tag"),
                  -200);
        EXPECT_EQ(read_file(folder / "plain"), bytes_of("old"));
        // The exact list of names shows that no temporary file stays behind after a refusal.
        EXPECT_THAT(folder.Names(), testing::ElementsAre("data", "plain", "tag"));
    }
    Text plain;
    // 24 hex digits are an IV with no ciphertext, and 31 digits cannot be whole bytes. A malformed
    // tag text is expected to count as a wrong tag, with the same status and no exception.
    EXPECT_EQ(gcm.DecryptAndVerify(Text(24, u'0'), Text(31, u'0'), plain), -200);
    // One byte less than an IV is different: it raises, since there is nothing that could be
    // verified.
    EXPECT_EQ(raised_code([&] { unseal(gcm, {Bytes(11), genuine.tag}); }), status::aes_missing_iv);
}

TEST(GcmComponent, NoticesAStreamThatChangesAfterItWasVerified) {
    TAESGCM gcm = make(seeded_bytes(16));
    const Bytes plain = seeded_bytes(400'000);
    const Sealed sealed = seal(gcm, plain);
    TMemoryStream source(sealed.data);
    TMemoryStream tag(sealed.tag);
    TMemoryStream destination;
    // Decryption reads the source twice, first to verify and then to decrypt, and 50 marks the
    // point between. The forged bytes land at 200'000, in the second chunk, so the first still
    // decrypts correctly and is all that the destination receives. The callback also leaves the
    // stream's position moved, which the second pass must not depend on.
    gcm.SetOnChange([&](TCryptBase*) {
        if (gcm.Progress() != 50) return;
        source.SetPosition(200'000);
        source.Write(bytes_of("forged"));
    });
    EXPECT_EQ(raised_message([&] {
                  static_cast<void>(gcm.DecryptAndVerifyFromStream(source, destination, tag));
              }),
              "The encrypted data changed while it was being read");
    EXPECT_EQ(as_bytes(destination.Memory()), as_bytes(ByteView(plain).first(160'000)));
}

TEST(GcmComponent, ReplacesBothFilesOrNeither) {
    TAESGCM gcm = make(seeded_bytes(16));
    const TemporaryFolder folder;
    const auto plain = folder / "plain";
    const auto data = folder / "data";
    const auto tag = folder / "tag";
    for (const auto& file : {plain, data, tag}) write_file(file, bytes_of("old"));

    // A tag path that equals the source or the destination would overwrite one with the other, and
    // one in a missing folder cannot be created. All have to fail before any file is touched.
    for (const auto& bad_tag : {plain, data, folder / "missing/tag"}) {
        EXPECT_THROW(gcm.EncryptAndGenerateFromFile(plain, data, bad_tag), EFileError) << bad_tag;
    }
    // Two spellings of one file: comparing the paths as text would not notice that they collide.
    EXPECT_THROW(gcm.EncryptAndGenerateFromFile(plain, folder / "new", folder / "./new"),
                 EFileError);
    EXPECT_THROW(static_cast<void>(gcm.DecryptAndVerifyFromFile(data, tag, tag)), EFileError);

    // The tag's place is taken at the last moment.
    gcm.SetOnChange([&](TCryptBase*) { std::filesystem::create_directory(folder / "late"); });
    EXPECT_THROW(gcm.EncryptAndGenerateFromFile(plain, data, folder / "late"), EFileError);
    for (const auto& file : {plain, data, tag}) EXPECT_EQ(read_file(file), bytes_of("old"));

    gcm.EncryptAndGenerateFromFile(plain, data, tag);
    EXPECT_EQ(unseal(gcm, {read_file(data), read_file(tag)}),
              std::pair(status::ok, bytes_of("old")));
    // "late" is the directory from above. "new" is absent, so the refused call created nothing.
    EXPECT_THAT(folder.Names(), testing::ElementsAre("data", "late", "plain", "tag"));
}

TEST(GcmComponent, RefusesWhatWouldWeakenIt) {
    TAESGCM gcm = make(seeded_bytes(16));
    EXPECT_EQ(raised_message([&] { gcm.SetTagSizeBits(96); }), "Tag size incorrect, must be 128");

    // One byte over the limit, and only claimed: the stream holds no data, so the refusal has to
    // come from the size alone.
    HugeStream source(Gcm::max_size + 1);
    TMemoryStream data;
    TMemoryStream tag;
    EXPECT_EQ(raised_code([&] { gcm.EncryptAndGenerateFromStream(source, data, tag); }),
              status::gcm_message_too_long);

    // The mode is switched without setting an IV, and sealing must refuse instead of going on with
    // none.
    gcm.SetIVMode(TIVMode::userdefined);
    EXPECT_EQ(raised_message([&] { seal(gcm, {}); }), "IV length incorrect, must be at least 1");
}

}  // namespace
}  // namespace vexlo::test
