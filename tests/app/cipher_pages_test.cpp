/*
 * Drives the cipher pages through a Program and checks their texts, files, tags and records. The
 * CipherPages tests run once for each prefix in `cipher_prefixes`; the later ones concern a single
 * page or the file list. Encrypted output is also checked by decipherers outside the pages:
 * OpenSSL for AES, ReferenceSpeck and TSPECKEncryption for SPECK. Within a test the fields,
 * records and files carry over from step to step, and many checks depend on what an earlier step
 * left in a field.
 */
#include <openssl/evp.h>

#include "crypto/speck_salsa/SPECKObj.h"
#include "tests/app/Program.h"
#include "tests/support/FullDisk.h"

namespace vexlo::test {
namespace {

/// What OpenSSL makes of a padded message with its IV in front.
QByteArray openssl_decrypt(const QString& cipher_name, const QString& key, const QByteArray& data) {
    const EVP_CIPHER* cipher = EVP_get_cipherbyname(qPrintable(cipher_name));
    // The IV length is 0 for ECB, so nothing is cut off there; for CBC, OFB and CTR it is 16.
    const ByteView body = view_of(data).subspan(EVP_CIPHER_iv_length(cipher));
    const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(),
                                                                             EVP_CIPHER_CTX_free);
    EVP_DecryptInit(context.get(), cipher, view_of(key.toLatin1()).data(), view_of(data).data());
    // OFB and CTR messages are padded too, but OpenSSL strips padding only in block modes. With
    // its padding off, one update gives all the bytes, and the last of them says how many to cut:
    // 17 letters padded to 32 bytes end in a 15.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    Bytes plain(body.size());
    int size = 0;
    EVP_DecryptUpdate(context.get(), plain.data(), &size, body.data(), std::ssize(body));
    return to_byte_array(plain).chopped(plain.back());
}

// The order of the members matters: `key` is derived from `page`, and `source` is a file that
// `app` writes from `secret`.
class CipherPages : public testing::TestWithParam<QString> {
protected:
    Program app;
    const QString page = GetParam();
    const QString key = key_field(page);
    const QByteArray secret = to_byte_array(seeded_bytes(1000));
    const QString source = app.Write("report.bin", secret);
};

INSTANTIATE_TEST_SUITE_P(All, CipherPages, testing::ValuesIn(cipher_prefixes),
                         [](const auto& test) { return test.param.toStdString(); });

TEST_P(CipherPages, TextsComeBackUnderEveryKeyLengthAndFormat) {
    const QString text = QString("Grüße, 世界 😀\n\nno\u00A0break ");
    auto* formats = app.Find<QComboBox>(page + "CMBFormt");
    auto* lengths = app.Find<QComboBox>(page + "CMBKeyLen");
    // Both indexes wrap round, so every item of both lists is used at least once, though not every
    // pair. With, say, 4 formats and 3 key lengths, the fourth pass takes format 3 and length 0.
    for (int i = 0; i < std::max(formats->count(), lengths->count()); ++i) {
        formats->setCurrentIndex(i % formats->count());
        lengths->setCurrentIndex(i % lengths->count());
        app.Click(page + "GenKeyBtn");
        EXPECT_THAT(app.Shows(key).toStdString(), testing::MatchesRegex("[A-Z]{8,32}"));

        app.Type(page + "Memo1", text);
        app.Click(page + "EncBtn");
        // Emptied so that the words can come only from the decryption.
        app.Type(page + "Memo1", "");
        app.Click(page + "DecBtn");
        EXPECT_EQ(app.Shows(page + "Memo1"), text);
    }
}

TEST_P(CipherPages, BadInputChangesNothing) {
    app.Type(key, " \t ");
    for (const char* button : {"EncBtn", "DecBtn", "EncFBtn", "DenFBtn"}) {
        // Typing here takes the focus off the key field, so each button has to bring it back.
        app.Type(page + "Edit2", "");
        app.Click(page + button);
        EXPECT_EQ(app.Status(), "You must Enter or Generate a Key.");
        EXPECT_TRUE(app.HasFocus(key));
    }
    app.Type(key, "SHORT");
    app.Click(page + "EncBtn");
    EXPECT_TRUE(app.Told().startsWith("Keylength incorrect, must be "));

    // With a proper key in place, only the text can cause the refusal.
    app.Click(page + "GenKeyBtn");
    app.Type(page + "Memo1", "kept");
    app.Type(page + "Memo2", "not hexa");
    app.Click(page + "DecBtn");
    EXPECT_EQ(app.Told(), "error : the text is not valid hexa!");
    EXPECT_EQ(app.Shows(page + "Memo1"), "kept");

    app.Click(page + "EncFBtn");
    EXPECT_TRUE(app.Status().startsWith("You must select a File to Encrypt."));
    EXPECT_TRUE(app.HasFocus(page + "Edit1"));
}

TEST_P(CipherPages, AComplaintInTheStatusLineEndsWithTheNextSuccess) {
    app.Click(page + "EncBtn");
    EXPECT_EQ(app.Status(), "You must Enter or Generate a Key.");
    app.Click(page + "GenKeyBtn");
    app.Type(page + "Memo1", "words");
    app.Click(page + "EncBtn");
    EXPECT_EQ(app.Status(), "");

    // A failure keeps it.
    const QString used_key = app.Shows(key);
    // An empty key brings the complaint back. Putting the old key in must not clear it, nor must
    // the failed decryption after that.
    app.Type(key, "");
    app.Click(page + "DecBtn");
    app.Type(key, used_key);
    app.Type(page + "Memo2", "not hexa");
    app.Click(page + "DecBtn");
    EXPECT_FALSE(app.Told().isEmpty());
    EXPECT_EQ(app.Status(), "You must Enter or Generate a Key.");
    // Encrypting also replaces the bad text in Memo2, so the decryption after it succeeds.
    app.Click(page + "EncBtn");
    app.Click(page + "DecBtn");
    EXPECT_EQ(app.Status(), "");
    EXPECT_EQ(app.Shows(page + "Memo1"), "words");
}

TEST_P(CipherPages, FileErrorsLeaveEveryFileAsItWas) {
    const QString output = app.Write("out.enc", "earlier");
    // A write through this link would land in the source.
    QFile::link(source, app.Home("link.enc"));
    // Compared at the end, this also reveals partial and temporary files that a failure leaves
    // behind.
    const auto before = app.home.Names();
    // The AES page appends the suffix itself.
    const auto named = [&](const char* name) {
        return app.Home(name) + (page == "AE" ? "" : ".enc");
    };
    const auto encrypt = [&](const QString& from, const QString& to) {
        app.Type(page + "Edit2", to);
        app.EncryptFile(page, from);
        return app.Told();
    };

    EXPECT_EQ(encrypt(app.Home("nothing"), named("out")), "The file does not exist !");
    EXPECT_EQ(encrypt(source, named("link")), "Impossible to encrypt the file in the same file");
    EXPECT_EQ(encrypt(source, named("no/such")), "Impossible to create the output file");
    {
        // Both writes of the 1000-byte source are expected to fail, one over an existing file and
        // one to a new name. The block ends the lifetime of `disk` before the decryption.
        const FullDisk disk(500);
        EXPECT_TRUE(encrypt(source, named("out")).startsWith("Cannot write file"));
        EXPECT_TRUE(encrypt(source, named("new")).startsWith("Cannot write file"));
    }

    // The tag field gets a file that holds no tag, so the refusal has to come before the tag is
    // checked. Edit1 still names the source, which link.enc leads to.
    if (page == "AEG") app.Type("AEGTagEdit2", output);
    app.Type(page + "Edit2", app.Home("link.enc"));
    app.Click(page + "DenFBtn");
    EXPECT_EQ(app.Told(), "Impossible to decrypt the file in the same file");

    EXPECT_EQ(app.home.Names(), before);
    EXPECT_EQ(content_of(source), secret);
    EXPECT_EQ(content_of(output), "earlier");
}

TEST_P(CipherPages, ARecordSurvivesARestartAndDecryptsItsFile) {
    const QString note = app.Write("note.txt", "the plain words");
    // The decryption at the end needs this mode and key length as well as the key, so the record
    // has to bring all three back.
    app.Find<QComboBox>(page + "CMBMode")->setCurrentIndex(1);
    app.Find<QComboBox>(page + "CMBKeyLen")->setCurrentIndex(page == "SAL" ? 1 : 2);
    app.EncryptFile(page, note);
    const QString used_key = app.Shows(key);
    const QString caption = app.Page();
    // With the note gone, the words found later can come only from the record and the encrypted
    // file, and the search below does not meet the note itself.
    app.Restart([&] { QFile::remove(note); });

    for (const std::string& name : app.home.Names()) {
        const QByteArray bytes = content_of(app.Home(name.c_str()));
        for (const QString& hidden : {used_key, QString("the plain words")}) {
            // The same characters as QString holds them, in UTF-16 with two bytes to a unit; a
            // search for UTF-8 alone would miss a string stored that way.
            const QByteArrayView wide(reinterpret_cast<const char*>(hidden.utf16()),
                                      2 * hidden.size());
            EXPECT_FALSE(bytes.contains(hidden.toUtf8()) || bytes.contains(wide)) << name;
        }
    }

    app.ClickRow("ListBox2", 0);
    EXPECT_EQ(app.Shows("OrgMemo"), "the plain words");
    app.Click("TSelectBtn");
    EXPECT_EQ(app.Page(), caption);
    EXPECT_EQ(app.Shows(key), used_key);
    app.Click(page + "DenFBtn");
    EXPECT_EQ(content_of(note), "the plain words");
}

TEST_P(CipherPages, TheWholeListIsEncryptedAndRecorded) {
    const QString second = app.Write("sub/second", "two");
    app.Pick("TEOpnBtn", {source, second, source});
    app.Click("CHKENALL");
    // With the box checked, the run takes the files on the list and not this name.
    app.EncryptFile(page, "anything");

    EXPECT_EQ(app.Find<QListWidget>("ListBox1")->count(), 0);
    EXPECT_EQ(app.Find<QListWidget>("ListBox2")->count(), 2);
    // The AES page puts its output in the data folder, the others beside the source.
    EXPECT_EQ(app.Shows(page + "Edit2"),
              page == "AE" ? app.Data("report.bin.enc") : source + ".enc");

    // Removed so that only the decryption can bring it back.
    QFile::remove(second);
    app.ClickRow("ListBox2", 1);
    app.Click("TSelectBtn");
    app.Click(page + "DenFBtn");
    EXPECT_EQ(content_of(second), "two");
}

TEST_P(CipherPages, TheNextFileDoesNotOverwriteTheLastOnesOutput) {
    app.EncryptFile(page, source);
    const QString first = app.Shows(page + "Edit2");
    const QByteArray encrypted = content_of(first);
    // Edit2 still shows the first output here, and the page must derive a new name instead of
    // using it.
    app.EncryptFile(page, app.Write("next", "two"));
    EXPECT_EQ(content_of(first), encrypted);
    EXPECT_TRUE(app.Shows(page + "Edit2").endsWith("/next.enc"));

    // An output that the user names is replaced.
    app.Type(page + "Edit2", page == "AE" ? first.chopped(4) : first);
    // Edit1 still names `next`, so a replaced output holds other bytes. The AES page was given the
    // name without its `.enc`, which it adds back.
    app.Click(page + "EncFBtn");
    EXPECT_NE(content_of(first), encrypted);
}

TEST_P(CipherPages, AnEmptyPlainFieldDecryptsBesideTheFile) {
    app.EncryptFile(page, source);
    app.Type(page + "Edit1", "");
    app.Click(page + "DenFBtn");
    if (page == "AE") {
        EXPECT_EQ(app.Status(), "You must Enter a Name for the Decrypted File here.");
    } else {
        EXPECT_EQ(app.Shows(page + "Edit1"), source + ".enc.dec");
        EXPECT_EQ(content_of(source + ".enc.dec"), secret);
    }
}

TEST_P(CipherPages, ADecryptionAsksBeforeItReplacesOtherBytes) {
    app.EncryptFile(page, source);
    const QString encrypted = app.Shows(page + "Edit2");
    // Only the tag of AES GCM tells a wrong key, which it refuses before it asks.
    const QString aside = page == "AEG" ? "the tag shows that the key is right"
                                        : "a wrong key gives unreadable bytes";
    const QString question = "\"" + source +
                             "\" already exists and differs from what this decryption gives (" +
                             aside + "). Replace it?";

    // The original as it was: nothing to ask.
    app.Click(page + "DenFBtn");
    EXPECT_THAT(app.dialogs.asked, testing::IsEmpty());
    EXPECT_EQ(content_of(source), secret);

    // Edited since, with the same size or another: No keeps the edits, and says so.
    QByteArray edited = secret;
    // Flips one bit and keeps the 1000 bytes, so only a comparison of contents can tell the file
    // from the original.
    edited[500] = static_cast<char>(edited[500] ^ 1);
    app.dialogs.yes = false;
    for (const QByteArray& edit : {edited, QByteArray("a new beginning")}) {
        app.Write("report.bin", edit);
        app.Click(page + "DenFBtn");
        EXPECT_EQ(app.dialogs.asked.last(), question);
        EXPECT_EQ(content_of(source), edit);
        EXPECT_EQ(app.Status(),
                  "\"" + encrypted + "\" was not decrypted, and \"" + source + "\" was kept.");
    }
    EXPECT_EQ(app.dialogs.asked.size(), 2);

    // Yes puts the decryption in its place.
    app.dialogs.yes = true;
    app.Click(page + "DenFBtn");
    EXPECT_EQ(app.dialogs.asked.size(), 3);
    EXPECT_EQ(content_of(source), secret);
    // Nor is anything left of the write, whose name shows only at its start.
    for (const std::string& name : app.home.Names()) {
        EXPECT_FALSE(std::filesystem::path(name).filename().string().starts_with(".vexlo-"))
            << name;
    }
}

TEST(SalsaPage, AWrongKeyDoesNotReplaceTheOriginal) {
    Program app;
    const QString original = app.Write("notes.txt", "the only copy");
    app.EncryptFile("SAL", original);
    app.Click("SALGenKeyBtn");  // By mistake.
    app.dialogs.yes = false;
    // Salsa carries no tag, so a wrong key still decrypts, to other bytes; the question is all
    // that stands between them and the original.
    app.Click("SALDenFBtn");
    EXPECT_EQ(app.dialogs.asked.size(), 1);
    EXPECT_EQ(content_of(original), "the only copy");
}

TEST(AESPage, WritesWhatOpenSslReads) {
    Program app;
    EXPECT_EQ(app.Shows("AECMBMode") + app.Shows("AECMBFormt") + app.Shows("AECMBKeyLen"),
              "OFBhexa192");
    const QString source = app.Write("a", "seventeen letters");
    const std::pair<QString, QString> cases[] = {
        {"ECB", "128"}, {"CBC", "192"}, {"OFB", "256"}, {"CTR", "128"}};
    for (const auto& [mode, bits] : cases) {
        app.Choose("AECMBMode", mode);
        app.Choose("AECMBKeyLen", bits);
        app.Choose("AECMBFormt", "base64");
        // An empty output field makes the page derive the name, which gives a.enc in the data
        // folder.
        app.Type("AEEdit2", "");
        app.EncryptFile("AE", source);
        app.Type("AEMemo1", "typed");
        app.Click("AEEncBtn");

        const auto decrypt =
            std::bind_front(openssl_decrypt, "AES-" + bits + '-' + mode, app.Shows("AEEdtKey"));
        EXPECT_EQ(decrypt(content_of(app.Data("a.enc"))), "seventeen letters");
        EXPECT_EQ(decrypt(QByteArray::fromBase64(app.Shows("AEMemo2").toLatin1())), "typed");
    }
}

/// SPECK from the designers' paper, written apart from the program's: words of `bits`, the key as
/// the page's layout has it (the paper's last word first, each word little-endian).
class ReferenceSpeck {
public:
    ReferenceSpeck(int bits, QByteArray key) : bits_(bits) {
        const int m = static_cast<int>(key.size()) / Bytes();
        // The paper's table of rounds: one more for each key word beyond the fewest.
        const std::map<int, std::pair<int, int>> fewest = {
            {16, {4, 22}}, {24, {3, 22}}, {32, {3, 26}}, {48, {2, 28}}, {64, {2, 32}}};
        const auto [least_words, least_rounds] = fewest.at(bits_);
        // For 32-bit words and a key of 4, the table gives 3 words and 26 rounds, hence 26 + 4 - 3
        // = 27.
        const int rounds = least_rounds + m - least_words;
        std::vector<std::uint64_t> l;
        for (int i = 1; i < m; ++i) l.push_back(Word(key, i * Bytes()));
        keys_.push_back(Word(key, 0));
        // Key word 0 is the first round key, so the loop makes one fewer than the rounds. Step i
        // reads l[i] and appends l[i + m - 1], so with a key of at least 2 words the list never
        // runs dry.
        for (int i = 0; i + 1 < rounds; ++i) {
            l.push_back(((keys_[i] + Ror(l[i], Alpha())) & Mask()) ^ static_cast<std::uint64_t>(i));
            keys_.push_back(Rol(keys_[i], Beta()) ^ l.back());
        }
    }

    /// Deciphers whole blocks in place.
    [[nodiscard]] QByteArray DecryptECB(QByteArray data) const {
        for (qsizetype at = 0; at + 2 * Bytes() <= data.size(); at += 2 * Bytes()) {
            // The paper writes x before y, but here the bytes of y come first.
            std::uint64_t y = Word(data, at);
            std::uint64_t x = Word(data, at + Bytes());
            // Undoes the rounds from the last to the first. Enciphering makes the new y from the
            // new x, so y has to be recovered first, and then x with its help.
            for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) {
                y = Ror(y ^ x, Beta());
                x = Rol(((x ^ *key) - y) & Mask(), Alpha());
            }
            Put(data, at, y);
            Put(data, at + Bytes(), x);
        }
        return data;
    }

    [[nodiscard]] int Bytes() const { return bits_ / 8; }

private:
    // Shifting all ones down also works for 64 bits, where 1 << 64 would be undefined.
    [[nodiscard]] std::uint64_t Mask() const { return ~std::uint64_t{0} >> (64 - bits_); }
    [[nodiscard]] int Alpha() const { return bits_ == 16 ? 7 : 8; }
    [[nodiscard]] int Beta() const { return bits_ == 16 ? 2 : 3; }
    // `w` must have no bits above the word, and `r` must lie strictly between 0 and the word size,
    // or a 64-bit word would be shifted by 64. In 16 bits, 1 turned right by 7 is 1 << 9, or
    // 0x0200.
    [[nodiscard]] std::uint64_t Ror(std::uint64_t w, int r) const {
        return ((w >> r) | (w << (bits_ - r))) & Mask();
    }
    [[nodiscard]] std::uint64_t Rol(std::uint64_t w, int r) const { return Ror(w, bits_ - r); }
    // Little-endian, so it starts from the last byte: 08 09 gives 0x0908. The cast keeps a
    // negative char from filling the higher bits with ones.
    [[nodiscard]] std::uint64_t Word(const QByteArray& bytes, qsizetype at) const {
        std::uint64_t word = 0;
        for (int i = Bytes() - 1; i >= 0; --i)
            word = word << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return word;
    }
    void Put(QByteArray& bytes, qsizetype at, std::uint64_t word) const {
        for (int i = 0; i < Bytes(); ++i, word >>= 8)
            bytes[at + i] = static_cast<char>(word & 0xFF);
    }

    int bits_;
    std::vector<std::uint64_t> keys_;
};

TEST(ReferenceSpeck, GivesThePaperExample) {
    // The key reads as the words 0x0100, 0x0908, 0x1110 and 0x1918, so there are 22 rounds, and
    // the block as y = 0x42F2 and x = 0xA868. The ECB test below rests on this class, so it is
    // checked here by itself.
    const ReferenceSpeck speck(16, QByteArray::fromHex("0001080910111819"));
    EXPECT_EQ(speck.DecryptECB(QByteArray::fromHex("F24268A8")).toHex(), "4c697465");
}

// One IV block that nothing uses, then ciphertext that the paper's SPECK deciphers.
TEST(SPECKPage, ECBPutsOneIVBlockInFrontOfTextsAndFiles) {
    Program app;
    const QByteArray plain = "Twenty-nine letters, then 3.";
    const QString source = app.Write("plain.txt", plain);
    app.Choose("SPKCMBMode", "ECB");
    for (const char* item : {"(16, 4)", "(24, 3)", "(32, 4)", "(48, 2)", "(64, 3)"}) {
        app.Choose("SPKCMBKeyLen", item);
        app.Type("SPKEdit2", "");
        app.EncryptFile("SPK", source);
        app.Type("SPKMemo1", QString::fromLatin1(plain));
        app.Click("SPKEncBtn");

        const ReferenceSpeck speck(QString(item).mid(1, 2).toInt(),
                                   app.Shows("SPKEditKey").toLatin1());
        const int block = 2 * speck.Bytes();
        // Padding adds at least one byte and a whole block where the text already fits: the 28
        // characters take 32 bytes in blocks of 4, 30 in blocks of 6, and 36 in blocks of 12.
        const qsizetype padded = (plain.size() / block + 1) * block;
        const QByteArray text = QByteArray::fromHex(app.Shows("SPKMemo2").toLatin1());
        const QByteArray file = content_of(source + ".enc");
        for (const QByteArray& encrypted : {text, file}) {
            ASSERT_EQ(encrypted.size(), block + padded) << item;
            const QByteArray deciphered = speck.DecryptECB(encrypted.sliced(block));
            EXPECT_EQ(deciphered.first(plain.size()), plain) << item;
            // Each added byte holds the number of them: two bytes of 2 for blocks of 6.
            EXPECT_EQ(deciphered.sliced(plain.size()),
                      QByteArray(padded - plain.size(), static_cast<char>(padded - plain.size())));
        }
        // The text and the file share a key and a plaintext, yet must not share the block in
        // front.
        EXPECT_NE(text.first(block), file.first(block));

        app.Type("SPKMemo1", "");
        app.Click("SPKDecBtn");
        EXPECT_EQ(app.Shows("SPKMemo1"), QString::fromLatin1(plain)) << item;
        app.Type("SPKEdit1", app.Home("back.txt"));
        app.Click("SPKDenFBtn");
        EXPECT_EQ(content_of(app.Home("back.txt")), plain) << item;
    }
}

// What counts is the place of an item: from the second on, its caption differs from the format
// that the text comes out in, such as base64 for `base32`.
TEST(SPECKPage, FormatItemsSelectByPosition) {
    Program app;
    app.Choose("SPKCMBMode", "CBC");
    app.Choose("SPKCMBKeyLen", "(48, 2)");
    // 12 characters make two words of 48 bits. The leading space belongs to the key: if the page
    // trimmed it, `speck`, which is given it below, would not get the text back.
    app.Type("SPKEditKey", " 11 LETTERS.");
    app.Type("SPKMemo1", QString(300, '?'));

    TSPECKEncryption speck;
    speck.SetWordSizeBits(TSPECKWordSizeBits::wsb48);
    speck.SetKeySizeWords(TSPECKKeySizeWords::ksw2);
    speck.SetKey(u" 11 LETTERS.");
    using enum TConvertType;
    const std::pair<QString, TConvertType> cases[] = {
        {"hexa", hexa}, {"base32", base64}, {"base64", base64url}, {"base64url", base32}};
    for (const auto& [item, format] : cases) {
        app.Choose("SPKCMBFormt", item);
        app.Click("SPKEncBtn");
        speck.SetOutputFormat(format);
        EXPECT_EQ(speck.Decrypt(to_text(app.Shows("SPKMemo2"))), Text(300, u'?'));
    }
}

TEST(AESGCMPage, AWrongTagGivesNoPlaintext) {
    Program app;
    const QString source = app.Write("a", "secret");
    app.EncryptFile("AEG", source);
    app.Type("AEGMemo1", "secret");
    app.Click("AEGEncBtn");

    app.Type("AEGMemo1", "");
    // 32 hexa digits are a tag of the full 16 bytes, so it is refused for its value and not for
    // its form.
    app.Type("AEGTagMemo1", QString(32, '0'));
    app.Click("AEGDecBtn");
    EXPECT_EQ(app.Told(), "error : in AES-GCM, the tag is not the right one!");
    EXPECT_EQ(app.Shows("AEGMemo1"), "");
    EXPECT_EQ(app.Status(),
              "The tag does not match: the key is wrong, or the text or its tag "
              "was changed. Nothing was written.");

    app.Write("a.tag", QByteArray(16, 0));
    app.Write("a", "newer");
    app.Click("AEGDenFBtn");
    EXPECT_EQ(app.Told(), "error : in AES-GCM, the tag is not the right one!");
    EXPECT_EQ(content_of(source), "newer");
    EXPECT_EQ(app.Status(),
              "The tag does not match: the key is wrong, or the file or its tag "
              "was changed. Nothing was written.");

    // A wrong key is refused before anything is asked, so that the question, which says the key
    // is right, comes only for a file that really differs.
    app.EncryptFile("AEG", source);
    app.Write("a", "edited since");
    app.Click("AEGGenKeyBtn");
    app.Click("AEGDenFBtn");
    EXPECT_EQ(app.Told(), "error : in AES-GCM, the tag is not the right one!");
    EXPECT_THAT(app.dialogs.asked, testing::IsEmpty());
    EXPECT_EQ(content_of(source), "edited since");
}

TEST(AESGCMPage, TheNextFileDoesNotOverwriteTheLastOnesTag) {
    Program app;
    app.EncryptFile("AEG", app.Write("a", "first"));
    const QByteArray first_tag = content_of(app.Home("a.tag"));
    // The tag field is left as it was and still names a.tag, which the next file must not take
    // over.
    app.Type("AEGEdit2", "");
    app.EncryptFile("AEG", app.Write("b", "second"));
    EXPECT_EQ(content_of(app.Home("a.tag")), first_tag);
    EXPECT_EQ(app.Shows("AEGTagEdit2"), app.Home("b.tag"));

    const QByteArray second_tag = content_of(app.Home("b.tag"));
    // Another output of the same source: b.tag belongs to b.enc, so the new tag is named after the
    // new output.
    app.Type("AEGEdit2", app.Home("copy"));
    app.EncryptFile("AEG", app.Write("b", "second, revised"));
    EXPECT_EQ(content_of(app.Home("b.tag")), second_tag);
    EXPECT_EQ(app.Shows("AEGTagEdit2"), app.Home("copy.tag"));
}

TEST(AESGCMPage, ASecondOutputOfOneSourceKeepsTheFirstOnesTag) {
    Program app;
    const QString source = app.Write("report.txt", "version one");
    app.Type("AEGEdit2", app.Home("report-v1.enc"));
    app.EncryptFile("AEG", source);
    EXPECT_EQ(app.Shows("AEGTagEdit2"), source + ".tag");
    // The new window has to learn from what was stored, not from its fields, that report.txt.tag
    // belongs to report-v1.enc.
    app.Restart();
    app.Write("report.txt", "version two");
    app.Type("AEGEdit2", app.Home("report-v2.enc"));
    app.EncryptFile("AEG", source);
    EXPECT_EQ(app.Shows("AEGTagEdit2"), app.Home("report-v2.enc.tag"));
    // The first output's own name again is its own pair.
    app.Type("AEGEdit2", app.Home("report-v1.enc"));
    app.Type("AEGTagEdit2", "");
    app.EncryptFile("AEG", app.Write("report.txt", "version one"));
    EXPECT_EQ(app.Shows("AEGTagEdit2"), source + ".tag");

    // Named by the user, another output's tag is replaced only after a question.
    app.dialogs.yes = false;
    const QString second_tag = app.Home("report-v2.enc.tag");
    const QByteArray tag = content_of(second_tag);
    app.Type("AEGEdit2", app.Home("report-v3.enc"));
    app.Type("AEGTagEdit2", second_tag);
    app.Click("AEGEncFBtn");
    EXPECT_THAT(
        app.dialogs.asked.join('\n').toStdString(),
        testing::HasSubstr("holds the tag of \"" + app.Home("report-v2.enc").toStdString()));
    EXPECT_EQ(content_of(second_tag), tag);
    // After No, neither file is written: an output without its tag could not be decrypted.
    EXPECT_FALSE(QFileInfo::exists(app.Home("report-v3.enc")));

    app.Restart([&] { QFile::remove(source); });
    // Each record has to lead to its own tag, or the decryption is refused. The source is removed
    // after each pass because `yes` is still false, and a file with other words would be kept.
    for (const int row : {0, 1}) {
        app.ClickRow("ListBox2", row);
        app.Click("TSelectBtn");
        app.Click("AEGDenFBtn");
        EXPECT_EQ(content_of(source), row == 0 ? "version one" : "version two");
        QFile::remove(source);
    }
}

TEST(AESGCMPage, AnOutputInAnotherFolderKeepsItsTagBesideIt) {
    Program app;
    QDir().mkpath(app.Home("stick"));
    app.Type("AEGEdit2", app.Home("stick/report.enc"));
    app.EncryptFile("AEG", app.Write("report.txt", "words"));
    // Beside its source, a first output gets a tag named after the source; here the output is
    // elsewhere, and the tag goes with it.
    EXPECT_EQ(app.Shows("AEGTagEdit2"), app.Home("stick/report.enc.tag"));
    EXPECT_FALSE(QFileInfo::exists(app.Home("report.txt.tag")));
}

TEST(AESPage, AFileThatTookTheEarlierOutputsNameIsNotReplacedUnasked) {
    Program app;
    const QString source = app.Write("notes", "the words");
    app.EncryptFile("AE", source);
    const QString output = app.Shows("AEEdit2");
    // Its own earlier output is replaced without a question.
    app.Type("AEEdit2", "");
    app.EncryptFile("AE", source);
    EXPECT_EQ(app.dialogs.asked, QStringList());

    // Removed and written anew, so that the name is the same and the file is another.
    QFile::remove(output);
    write_file(to_path(output), view_of("another file"));
    app.dialogs.yes = false;
    app.Type("AEEdit2", "");
    app.EncryptFile("AE", source);
    EXPECT_EQ(app.dialogs.asked.size(), 1);
    EXPECT_EQ(content_of(output), "another file");
}

TEST(EncryptTab, ARunOverTheListStopsBeforeItOverwritesItsOwnFiles) {
    Program app;
    app.Click("CHKENALL");
    // Both files are called `same`, and the AES page puts its outputs in one folder, so the second
    // would overwrite the first one's same.enc.
    app.Pick("TEOpnBtn", {app.Write("x/same", "first"), app.Write("y/same", "second")});
    app.EncryptFile("AE", "anything");
    EXPECT_TRUE(app.Told().endsWith("The run has stopped."));
    EXPECT_EQ(
        openssl_decrypt("AES-192-OFB", app.Shows("AEEdtKey"), content_of(app.Data("same.enc"))),
        "first");
    EXPECT_EQ(app.Shows("AEEdit1"), app.Home("y/same"));

    // Beside x/same, the SAL page would write x/same.enc, which is itself a file on the list.
    app.Pick("TEOpnBtn", {app.Write("x/same.enc", "the only copy")});
    app.EncryptFile("SAL", "anything");
    EXPECT_TRUE(app.Told().endsWith("The run has stopped."));
    EXPECT_EQ(content_of(app.Home("x/same.enc")), "the only copy");
    // A stopped run keeps its entries: the two from before and the new one.
    EXPECT_EQ(app.Find<QListWidget>("ListBox1")->count(), 3);
}

TEST(EncryptTab, PathFieldsAreFilledFromTheDialogAndTheList) {
    Program app;
    app.dialogs.paths = {"/one", "/two"};
    app.DoubleClick("SPKEdit1");
    EXPECT_EQ(app.Shows("SPKEdit1"), "/one");

    app.Click("SPKEdit2");
    EXPECT_EQ(app.Status(), "Double Click to Locate File.");
    // The double click also put both paths on the list. A click on a row fills the path field
    // clicked last, and the focus stays there.
    app.ClickRow("ListBox1", 1);
    EXPECT_EQ(app.Shows("SPKEdit2"), "/two");
    EXPECT_EQ(app.Status(), "/two");
    EXPECT_TRUE(app.HasFocus("SPKEdit2"));

    app.Click("SPKEditKey");
    // The key field takes no path, and Edit2 keeps `/two` although row 0 holds `/one`.
    app.ClickRow("ListBox1", 0);
    EXPECT_EQ(app.Shows("SPKEdit2"), "/two");
}

}  // namespace
}  // namespace vexlo::test
