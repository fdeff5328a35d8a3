/*
 * Tests of a vault that keeps its sealing key in a file: what one vault seals, another over the
 * same folder can open, while changed or cut bytes are refused. A second Vault built on the test's
 * temporary folder stands for a restart, so whatever it knows of the first must have come through
 * the key file. Bytes of the sealed text name that file, which lets the tests find it, read it and
 * damage it.
 */
#include "platform/secrets/Vault.h"

#include <gmock/gmock.h>
#include <openssl/evp.h>

#include "platform/conversions.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"
#include "tests/support/qt_printers.h"

namespace vexlo::test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

/// No keychain answers in this process.
class FileVault : public testing::Test {
protected:
    Vault NewVault() const { return Vault(from_path(root / "config")); }

    // Bytes 2 to 9 of the sealed bytes name the key: eight bytes give 16 hex digits between
    // "sealing-key-" and ".key".
    fs::path KeyFileOf(const QByteArray& sealed) const {
        return root / "config" / ("sealing-key-" + sealed.mid(2, 8).toHex().toStdString() + ".key");
    }

    std::string UnsealError(const QByteArray& sealed) const {
        return raised_message([&] { (void)NewVault().Unseal(sealed); });
    }

    TemporaryFolder root;
};

TEST_F(FileVault, MakesOnePrivateKeyWhenFirstNeeded) {
    Vault vault = NewVault();
    EXPECT_THAT(root.Names(), testing::IsEmpty());
    const QByteArray sealed = vault.Seal("secret");
    // Equal texts must not give equal sealed bytes, or a reader of the files could tell which
    // fields match.
    EXPECT_NE(vault.Seal("secret"), sealed);
    EXPECT_EQ(vault.Unseal(NewVault().Seal({})), "");
    EXPECT_EQ(NewVault().Unseal(sealed), "secret");
    EXPECT_EQ(root.Names().size(), 2);
    EXPECT_EQ(fs::status(KeyFileOf(sealed)).permissions(), fs::perms(0600));
}

TEST_F(FileVault, TellsWhereTheKeyWentOnceForEachKey) {
    QStringList told;
    // A fresh vault per call remembers no earlier notice, so silence later on can only come from
    // the key file.
    const auto vault = [&] {
        return Vault(
            from_path(root / "config"),
            {.waiting = {}, .kept_in_file = [&](const QString& notice) { told << notice; }});
    };
    const QByteArray sealed = vault().Seal("secret");
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0],
              "No system keychain took the key that seals your history, options and "
              "cloud sign-ins, so it is kept in the file \"" +
                  from_path(KeyFileOf(sealed)) +
                  "\", which only you can read. Back it up with them.");

    // The next start uses the same key, and says nothing.
    Vault next = vault();
    EXPECT_EQ(next.Unseal(next.Seal("more")), "more");
    EXPECT_EQ(next.Unseal(sealed), "secret");
    EXPECT_EQ(told.size(), 1);
}

TEST_F(FileVault, OpenSslOpensTheDocumentedForm) {
    const Bytes plain = seeded_bytes(300'001);
    const QByteArray sealed = NewVault().Seal(to_byte_array(plain));
    // Header, nonce, text and tag: 300,001 bytes of text make 300,039 sealed ones.
    ASSERT_EQ(sealed.size(), 10 + 12 + plain.size() + 16);
    EXPECT_EQ(sealed.left(2), "\1F");

    Bytes form(sealed.begin(), sealed.end());
    Bytes opened(plain.size());
    int count = 0;
    const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> gcm(EVP_CIPHER_CTX_new(),
                                                                         EVP_CIPHER_CTX_free);
    EVP_DecryptInit(gcm.get(), EVP_aes_256_gcm(), read_file(KeyFileOf(sealed)).data(), &form[10]);
    // With no output buffer OpenSSL takes these 10 bytes as associated data: they stay readable,
    // yet the tag covers them.
    EVP_DecryptUpdate(gcm.get(), nullptr, &count, form.data(), 10);
    EVP_DecryptUpdate(gcm.get(), opened.data(), &count, &form[22], std::ssize(opened));
    // The tag has to be set before the final call, which returns 1 only if it matches.
    EVP_CIPHER_CTX_ctrl(gcm.get(), EVP_CTRL_GCM_SET_TAG, 16, &form[22 + plain.size()]);
    EXPECT_EQ(EVP_DecryptFinal(gcm.get(), opened.data(), &count), 1);
    EXPECT_EQ(opened, plain);
}

TEST_F(FileVault, RefusesEveryChangeAndEveryCut) {
    const QByteArray sealed = NewVault().Seal("secret");
    // A flipped bit among the bytes that name the key leads to a different key file, so the
    // message may vary and just some exception is asked for. A cut, from zero bytes up to all but
    // the last, must be called damaged.
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        QByteArray changed = sealed;
        changed[i] ^= 1;
        EXPECT_NE(UnsealError(changed), "no exception") << i;
        EXPECT_THAT(UnsealError(sealed.left(i)), HasSubstr("damaged")) << i;
    }
}

TEST_F(FileVault, TextsComeBackUnitForUnit) {
    Vault vault = NewVault();
    // The lone high surrogate at the end has no UTF-8 form, and the byte order mark in front could
    // be dropped by a decoder.
    const QString text = from_text(Text{0xFEFF, u'é', 0, 0xD83D});
    EXPECT_EQ(vault.UnsealText(vault.SealText(text)), text);
}

TEST_F(FileVault, ADamagedKeyFileIsReportedAndKept) {
    const QByteArray before = NewVault().Seal("before");
    write_file(KeyFileOf(before), bytes_of("cut"));
    EXPECT_THAT(UnsealError(before), HasSubstr("no longer holds a sealing key"));
    EXPECT_EQ(NewVault().Unseal(NewVault().Seal("after")), "after");
    EXPECT_EQ(read_file(KeyFileOf(before)), bytes_of("cut"));
}

TEST_F(FileVault, SealsNothingUnderAKeyThatItCouldNotStore) {
    Vault vault = NewVault();
    const std::string message = raised_message([&] {
        // Ten bytes are too few for a 256-bit key. The limit ends with the lambda, so the later
        // Seal can store one.
        const FullDisk full(10);
        (void)vault.Seal("secret");
    });
    EXPECT_THAT(message, HasSubstr("Cannot write file"));
    // The same vault must try again here. Had it kept the unstored key in memory, the new vault
    // would find no file for it.
    EXPECT_EQ(NewVault().Unseal(vault.Seal("secret")), "secret");
}

}  // namespace
}  // namespace vexlo::test
