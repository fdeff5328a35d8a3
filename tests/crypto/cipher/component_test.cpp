/*
 * Runs the same file tests on four cipher components, using a small set of files in a temporary
 * folder. A successful run must restore the content and report progress; a failed one must leave
 * the destination and the list of files as they were. The last test uses AES alone, because it
 * depends on padding and whole blocks.
 */
#include "tests/crypto/cipher/files.h"
#include "tests/crypto/cipher/support.h"
#include "tests/support/FullDisk.h"

namespace vexlo::test {
namespace {

/// What all four components promise. Each test starts with a plain file, its encrypted form, and
/// a file that must survive.
template <class Component>
class AnyCipher : public testing::Test {
protected:
    void SetUp() override {
        cipher.SetKey(u"ABCDEFGHIJKLMNOP");
        write_file(plain, content);
        write_file(precious, bytes_of("old"));
        encrypt_file(cipher, plain, sealed);
        // Taken after the encryption, so that the list includes the sealed file.
        names = folder.Names();
    }

    // Comparing the names also catches a partly written temporary file left behind.
    void ExpectRefused(const std::function<void()>& operation, const std::string& reason) {
        EXPECT_THAT(raised_message(operation), testing::HasSubstr(reason));
        EXPECT_EQ(read_file(precious), bytes_of("old"));
        EXPECT_EQ(folder.Names(), names);
    }

    Component cipher;
    TemporaryFolder folder;
    // Large enough for several progress steps: 41 and 82 percent match 160,000 and 320,000 bytes
    // of 390,000.
    Bytes content = seeded_bytes(390'000);
    Path plain = folder / "plain";
    Path sealed = folder / "sealed";
    Path precious = folder / "precious";
    std::vector<std::string> names;
};

using Components = testing::Types<TAESEncryption, TAESGCM, TSPECKEncryption, TSalsaEncryption>;
TYPED_TEST_SUITE(AnyCipher, Components, );

TYPED_TEST(AnyCipher, TakesAFileThereAndBackWithAFreshIVAndProgress) {
    std::vector<int> progress;
    this->cipher.SetOnChange([&](TCryptBase*) { progress.push_back(this->cipher.Progress()); });
    encrypt_file(this->cipher, this->plain, this->folder / "again");
    decrypt_file(this->cipher, this->sealed, this->precious);

    // Key and content are the same, so only a fresh IV can make the two files differ.
    EXPECT_NE(read_file(this->folder / "again"), read_file(this->sealed));
    EXPECT_EQ(read_file(this->precious), this->content);
    EXPECT_THAT(progress, testing::ElementsAre(0, 41, 82, 100, 0, 41, 82, 100));
}

TYPED_TEST(AnyCipher, LeavesTheDestinationAloneWhenItFails) {
    const auto encrypt = [&] { encrypt_file(this->cipher, this->plain, this->precious); };
    const auto decrypt = [&] { decrypt_file(this->cipher, this->sealed, this->precious); };
    {
        // The limit is below the file size, so writing fails partway. The inner scope lifts it
        // before the next checks.
        const FullDisk full(200'000);
        this->ExpectRefused(encrypt, "Cannot write");
        this->ExpectRefused(decrypt, "Cannot write");
    }
    this->ExpectRefused(
        [&] { encrypt_file(this->cipher, this->folder / "missing", this->precious); },
        "Cannot open");

    std::filesystem::resize_file(this->sealed, 7);
    this->ExpectRefused(decrypt, "shorter than its");

    // Resets the component, which then has no key. The sealed file is still cut to 7 bytes, so the
    // key must be checked before the file's length.
    this->cipher = {};
    this->ExpectRefused(encrypt, "Keylength incorrect, must be 16");
    this->ExpectRefused(decrypt, "Keylength incorrect, must be 16");
}

TYPED_TEST(AnyCipher, RefusesOneFileUnderTwoNames) {
    std::filesystem::create_hard_link(this->precious, this->folder / "hard");
    std::filesystem::create_symlink(this->precious, this->folder / "soft");
    // The two links are new names in the folder, so the list must be taken again.
    this->names = this->folder.Names();
    // Comparing path texts would catch only the first alias; the others require the identity of
    // the file itself.
    for (const char* alias : {"precious", "./precious", "hard", "soft"}) {
        this->ExpectRefused(
            [&] { encrypt_file(this->cipher, this->folder / alias, this->precious); }, "same file");
    }
    this->ExpectRefused([&] { decrypt_file(this->cipher, this->sealed, this->sealed); },
                        "same file");
}

using PaddedCipher = AnyCipher<TAESEncryption>;

TEST_F(PaddedCipher, KeepsTheDestinationAfterAWrongKeyOrACutOffFile) {
    // With no random IV, a wrong key cannot pass the padding check by luck.
    cipher.SetType(TAESType::atECB);
    // The file from SetUp was made in another mode and has to be replaced.
    encrypt_file(cipher, plain, sealed);
    const auto decrypt = [&] { decrypt_file(cipher, sealed, precious); };

    cipher.SetKey(u"PONMLKJIHGFEDCBA");
    // The padding comes last in the file, so the error appears only after the rest has been
    // decrypted. The destination must not be replaced before then.
    ExpectRefused(decrypt, "the padding is wrong");
    // 300,001 is 18,750 blocks of 16 bytes and one byte more.
    std::filesystem::resize_file(sealed, 300'001);
    ExpectRefused(decrypt, "not a whole number of blocks");
}

}  // namespace
}  // namespace vexlo::test
