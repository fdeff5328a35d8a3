/*
 * Plays the exchange between two people with two programs in separate homes: one zips its active
 * page, the other unzips it and must be able to go on with the same work. A zip carries the page's
 * files and the page's settings and text as lines, which the receiver puts back into its fields.
 * Further tests feed the receiver zips that are foreign, damaged or badly named, and compare the
 * list of files in its home before and after to show that nothing was written.
 */
#include "app/exchange/transfer_zip.h"
#include "platform/zip/ZipFile.h"
#include "tests/app/Program.h"
#include "tests/support/programs.h"

namespace vexlo::test {
namespace {

using namespace Qt::StringLiterals;

// Each test starts with two fresh homes, so the receiver knows only what the zip brings.
class TransferZip : public testing::Test {
protected:
    /// Zips the sender's active page and unzips it at the receiver. Gives the members' names.
    QByteArray HandOver() {
        sender.Click("TEZipBtn");
        // The status reads "Added 3 Files To" and the path; the part behind the separator is the
        // path.
        const QString zip = sender.Status().section(" Files To ", 1);
        receiver.Pick("TEUnZipBtn", {zip});
        EXPECT_EQ(receiver.Page(), sender.Page());

        // The page's text may lie on disk only in its encrypted form, W8754ENC.Txt.enc, so neither
        // side may leave the plain file behind.
        for (const Program* app : {&sender, &receiver}) {
            EXPECT_THAT(app->home.Names(), Not(Contains(testing::EndsWith("W8754ENC.Txt"))));
        }
        // Has a separate unzip program test the archive and list its names, so the format is not
        // judged by our own code alone.
        run_program("unzip", {"-tq", zip});
        return run_program("unzip", {"-Z1", zip});
    }

    /// Has the receiver unzip a zip of our format with this text in it.
    void UnZipText(const QString& text, const QString& name = "made.zip") {
        // The lines stand in for what a page would write: the first names the page, the rest are
        // its fields in order.
        CreateZipFile(sender.Home(name), {sender.Write("member", "")}, text.split('\n'));
        receiver.Pick("TEUnZipBtn", {sender.Home(name)});
    }

    Program sender, receiver;
};

TEST_F(TransferZip, EachCipherPageDecryptsInAnotherHome) {
    for (const QString& prefix : cipher_prefixes) {
        // Set anew in each round, so that a page which wrongly overwrote the AES key would be
        // noticed.
        receiver.Type("AEEdtKey", "the receiver's own");
        const QString name = prefix + ".pdf";
        sender.Find<QComboBox>(prefix + "CMBKeyLen")->setCurrentIndex(prefix == "SAL" ? 1 : 2);
        sender.EncryptFile(prefix, sender.Write(name, "file"));
        sender.Type(prefix + "Memo1", "text");
        sender.Click(prefix + "EncBtn");

        // Only AEG has a tag file, which makes four members instead of three. Its tag is named
        // after the source: AEG.pdf.tag next to AEG.pdf.enc.
        const QString tag = prefix == "AEG" ? name + ".tag\n" : "";
        EXPECT_EQ(HandOver(), name + ".enc\n" + tag + "W8754ENC.Txt.enc\nW8754PNC.Txt\n");
        EXPECT_EQ(sender.Status(), QString("Added %1 Files To ").arg(tag.isEmpty() ? 3 : 4) +
                                       sender.Home("Downloads/SendZip/" + name + ".enc.zip"));

        receiver.Click(prefix + "DenFBtn");
        // The folder is named after the zip without .zip, so AE.pdf.enc.zip unpacks into
        // AE.pdf.enc.
        EXPECT_EQ(content_of(receiver.Home("Downloads/RecvUnZip/" + name + ".enc/" + name)),
                  "file");
        receiver.Click(prefix + "DecBtn");
        EXPECT_EQ(receiver.Shows(prefix + "Memo1"), "text");
        EXPECT_EQ(receiver.Shows("AECMBMode"), "OFB");
        // Compares two truths: the receiver's key must be replaced when the AE page is handed
        // over, and kept for the others.
        EXPECT_EQ(receiver.Shows("AEEdtKey") == "the receiver's own", prefix != "AE");
    }
}

TEST_F(TransferZip, TheSha3PageChecksInAnotherHome) {
    sender.Choose("SHACMBTYPE", "Extended");
    sender.Choose("SHACMBSIZE", "512");
    sender.Type("SHAEdit2", "20");
    sender.Type("SHAEdit1", sender.Write("a", "file"));
    sender.Click("SHAHshFleBtn");
    HandOver();

    EXPECT_EQ(receiver.Shows("SHAMemo3"), sender.Shows("SHAMemo3"));
    // Emptied so that the digest is computed again from the receiver's own copy of the file.
    receiver.Type("SHAMemo3", "");
    receiver.Click("SHAHshFleBtn");
    EXPECT_EQ(receiver.Shows("SHAMemo3"), sender.Shows("SHAMemo3"));
}

TEST_F(TransferZip, TheRsaPageChecksInAnotherHome) {
    // No format can read this key, and such a key blocks a change of format made by hand.
    // Receiving a page must replace it all the same.
    receiver.Type("RSAEditKey1", "no key in any format");
    sender.Choose("RSACMBFormt", "base64");
    sender.Choose("RSACMBType", "v1.5");
    sender.Click("RSAGenKeyBtn");
    // The blank line and the break at the end must survive being stored as lines, or the signature
    // would not match.
    sender.Type("RSAMemo3", "signed\n\nlines\n");
    sender.Click("RSASgnBtn");
    sender.Type("RSAEdit4", sender.Home("signature"));
    sender.Click("RSASavFleBtn");
    HandOver();

    receiver.Click("RSAVerfBtn");
    EXPECT_EQ(receiver.Status(), "Verification Complete");
    EXPECT_EQ(content_of(receiver.Shows("RSAEdit4")), content_of(sender.Home("signature")));
}

TEST_F(TransferZip, AFailedZipKeepsTheEarlierOne) {
    sender.EncryptFile("AEG", sender.Write("a", "file"));
    sender.Click("TEZipBtn");
    const QString zip = sender.Home("Downloads/SendZip/a.enc.zip");
    const QByteArray earlier = content_of(zip);

    // The tags that must fail are none, a missing file, one with the same name as the encrypted
    // file, and one named like a member the zip adds itself. The files are written before the loop
    // starts, so the list of names taken inside it already holds them.
    for (const QString& tag : {QString(), sender.Home("missing"), sender.Write("b/a.enc", ""),
                               sender.Write("W8754PNC.Txt", "")}) {
        const auto names = sender.home.Names();
        sender.Type("AEGTagEdit2", tag);
        sender.Click("TEZipBtn");
        EXPECT_NE(sender.Told(), "");
        EXPECT_EQ(content_of(zip), earlier);
        EXPECT_EQ(sender.home.Names(), names);
    }
}

TEST_F(TransferZip, OnlyItsOwnMembersMakeAZipOurs) {
    UnZipText("Salsa\nCBC\nhexa\n128\nSIXTEEN LETTERS!\nx", "same.zip");
    receiver.Type("SALEditKey", "changed since");

    // Writes a foreign zip under the name of the earlier one. Its folder at the receiver still
    // holds the texts unpacked before, which must not be taken for members of this zip.
    TZipFile::Write(sender.Home("same.zip"), {{"other", QByteArray("stays")}});
    receiver.Pick("TEUnZipBtn", {sender.Home("same.zip")});
    EXPECT_EQ(receiver.Told(),
              "The Zip File required is specific for Vexlo and must be created by Vexlo.");
    EXPECT_EQ(receiver.Shows("SALEditKey"), "changed since");
    EXPECT_EQ(content_of(receiver.Home("Downloads/RecvUnZip/same/other")), "stays");
}

TEST_F(TransferZip, ADamagedZipOrAnUnsafeNameWritesNothing) {
    const auto names = receiver.home.Names();
    // Without .zip these leave "..", "." and nothing, none of which can name a new folder for the
    // members.
    for (const char* name : {"...zip", "..zip", ".zip"}) {
        UnZipText("AES", name);
        EXPECT_TRUE(receiver.Told().endsWith("Rename the zip.")) << name;
    }
    // The first two key lines have the wrong length. The third has 16 characters, but the 32
    // filler bytes were not encrypted with it.
    for (const char* key_line : {"", "short", "sixteen-letters!"}) {
        TZipFile::Write(sender.Home("bad.zip"), {{"W8754ENC.Txt.enc", QByteArray(32, 'x')},
                                                 {"W8754PNC.Txt", QByteArray(key_line)}});
        receiver.Pick("TEUnZipBtn", {sender.Home("bad.zip")});
        EXPECT_NE(receiver.Told(), "") << key_line;
    }
    EXPECT_EQ(receiver.home.Names(), names);
}

TEST_F(TransferZip, AMemberWhoseNameHidesWhatItIsWritesNothing) {
    const auto names = receiver.home.Names();
    // The folder in one name does not hide the bad part after it. The last name has no odd
    // character but takes 400 bytes. One such member stops the whole zip, so the harmless one
    // beside it is not written either.
    for (const QString& name :
         {u"invoice\u202Efdp.exe"_s, u"zero\u200Bwidth.enc"_s, u"line\u2028break.enc"_s,
          u"folder/para\u2029graph"_s, u"tag\U000E0041.enc"_s, QString(200, u'é')}) {
        TZipFile::Write(sender.Home("hidden.zip"),
                        {{name, QByteArray("x")}, {"W8754PNC.Txt", QByteArray("line")}});
        receiver.Pick("TEUnZipBtn", {sender.Home("hidden.zip")});
        EXPECT_EQ(receiver.Told(),
                  "A member of this zip has a name that hides what it is, or is too long. Nothing "
                  "was extracted.");
        EXPECT_EQ(receiver.home.Names(), names);
    }

    // The sending side refuses such a name as well.
    sender.EncryptFile("AE", sender.Write(u"zero\u200Bwidth"_s, "file"));
    sender.Click("TEZipBtn");
    EXPECT_TRUE(sender.Told().endsWith("Rename it to zip it."));
}

TEST_F(TransferZip, ADamagedTextIsReportedAndBringsUpNoPage) {
    // "many" stands where a number is needed, so the text is rejected.
    UnZipText("RSA\n4096 bits\nhexa\nv1.5\nAA\nBB\nCC\nmany\n0\n0\nx");
    EXPECT_EQ(receiver.Status(), "RSA Specification Text Not Received from Device.");
    EXPECT_EQ(receiver.Shows("RSACMBKEYLEN"), "4096 bits");
    // An unknown first line is no page of ours: the text is only shown, and the page in front
    // stays.
    UnZipText("Rot13\nand more");
    EXPECT_EQ(receiver.Shows("Memo3"), "Rot13\nand more");
    EXPECT_EQ(receiver.Page(), "AES");
}

TEST_F(TransferZip, UnknownItemsAreHandedOnAsThoseTheyFallTo) {
    // The three question marks stand for mode, format and key length. None is in its list, so the
    // mode box ends up with no choice at all, yet encryption has to work.
    UnZipText("SPECK\n?\n?\n?\n" + QString(32, 'K') + "\nmember");
    EXPECT_EQ(receiver.Find<QComboBox>("SPKCMBMode")->currentIndex(), -1);
    receiver.Type("SPKEdit1", receiver.Write("a", "file"));
    receiver.Click("SPKEncFBtn");

    receiver.Click("TEZipBtn");
    const auto text = unpack_zip(receiver.Home("Downloads/SendZip/a.enc.zip"), sender.Home("out"));
    // The zip, and the history below, must name the values that were really used, not the empty
    // choice, or the next reader could not tell how to decrypt.
    EXPECT_EQ(text.value().mid(1, 3), QStringList({"OFB", "base64url", "(64, 4)"}));

    receiver.ClickRow("ListBox2", 0);
    receiver.Click("TSelectBtn");
    EXPECT_EQ(receiver.Shows("SPKCMBMode") + receiver.Shows("SPKCMBKeyLen"), "OFB(64, 4)");
}

}  // namespace
}  // namespace vexlo::test
