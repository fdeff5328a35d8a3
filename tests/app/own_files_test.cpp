/*
 * Drives the program through its own widgets and checks that no encryption, decryption, unpacked
 * zip or file sent by a peer can land on its tables, their journals, its ini files or its sealing
 * keys. A typical test encrypts once so that the history table exists, keeps the table's bytes,
 * tries to write over it by some route, then checks the message and compares the bytes again.
 * Other tests cover the question asked before a user's file is replaced, the notice about a new
 * key, and the hidden temporary files. Tests that need an exFAT stick or bind mounts skip
 * themselves where these cannot be had.
 */
#include <QBuffer>

#include "app/shell/real_path.h"
#include "platform/zip/ZipFile.h"
#include "tests/app/Program.h"
#include "tests/app/RawPeer.h"
#include "tests/support/Mounts.h"

namespace vexlo::test {
namespace {

const char* const refusal = "is one of Vexlo's own files";

class AESPageOutput : public testing::Test {
protected:
    // The option is saved before the first encryption, and the table is read only after it, so
    // `table` already holds one record. A refused write must leave exactly these bytes.
    AESPageOutput() {
        app.Click("OPTUseEncExt");
        app.Click("TOSaveBtn");
        app.EncryptFile("AE", app.Write("first.txt", "first"));
        table = content_of(app.Data("VexloHist.cds"));
    }

    int Records() {
        app.Reveal("ListBox2");
        return app.Find<QListWidget>("ListBox2")->count();
    }

    /// Encrypts `source` on the AES page into whatever the page chooses.
    void Encrypt(const QString& source) {
        // Emptied because a path left here by an earlier run would count as typed by the user, and
        // typed paths are replaced without a question.
        app.Type("AEEdit2", "");
        app.Type("AEEdit1", source);
        app.Click("AEEncFBtn");
    }

    Program app;
    QByteArray table;
};

TEST_F(AESPageOutput, NeverReplacesATableOrItsJournal) {
    ASSERT_EQ(Records(), 1);
    // This page writes into the data folder under the source's name, so a source called
    // VexloHist.cds leads straight to the table.
    Encrypt(app.Write("elsewhere/VexloHist.cds", "a source"));
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    EXPECT_EQ(content_of(app.Data("VexloHist.cds")), table);

    // A name that the user typed, on a page that writes beside the source, and a decryption.
    app.Type("SPKEdit2", app.Data("Options.cds"));
    app.EncryptFile("SPK", app.Home("elsewhere/VexloHist.cds"));
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    app.Type("SALEdit2", "");
    // Must succeed first: it gives the decryption below something real to read, so that only the
    // output's name can cause the refusal. It also adds the second history record.
    app.EncryptFile("SAL", app.Home("first.txt"));
    app.Type("SALEdit1", app.Data("VexloHist.cds-journal"));
    app.Click("SALDenFBtn");
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    EXPECT_FALSE(QFileInfo::exists(app.Data("VexloHist.cds-journal")));

    // A list run, one of whose outputs a link leads to the table, writes none of them.
    app.Pick("TEOpnBtn", {app.Write("list/a", "a"), app.Write("list/b", "b")});
    // The output's own name is harmless here; only following the link shows that it ends at the
    // table.
    ASSERT_TRUE(QFile::link(app.Data("VexloHist.cds"), app.Home("list/b.enc")));
    app.Reveal("SPKEdit1");
    app.Click("CHKENALL");
    // With CHKENALL on, the sources come from the picked list, so this path need not exist.
    app.EncryptFile("SPK", "anything");
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    EXPECT_TRUE(QFileInfo(app.Home("list/b.enc")).isSymLink());
    // list/a comes before list/b, so a missing a.enc shows that the outputs are checked before the
    // first one is written.
    EXPECT_FALSE(QFileInfo::exists(app.Home("list/a.enc")));
    EXPECT_EQ(app.Find<QListWidget>("ListBox1")->count(), 2);
    EXPECT_EQ(Records(), 2);  // first.txt on two pages.
}

// `asked` keeps growing through the test, so its sizes are running totals: 1 after the No, 2 after
// the Yes, still 2 after the silent replacements, and 3 after the list run.
TEST_F(AESPageOutput, AsksBeforeReplacingAFileThatItDidNotWrite) {
    const QString mine = app.Write("Vexlo/notes.txt", "the user's own notes");
    const QString source = app.Write("notes.txt", "the source");
    app.dialogs.yes = false;
    Encrypt(source);
    EXPECT_THAT(app.dialogs.asked,
                testing::ElementsAre("\"" + mine + "\" already exists, and is not what \"" +
                                     source + "\" was encrypted to before. Replace it?"));
    EXPECT_EQ(content_of(mine), "the user's own notes");
    EXPECT_EQ(app.Status(), "\"" + source + "\" was not encrypted, and \"" + mine + "\" was kept.");
    EXPECT_EQ(Records(), 1);

    app.dialogs.yes = true;
    Encrypt(source);
    EXPECT_EQ(app.dialogs.asked.size(), 2);
    EXPECT_NE(content_of(mine), "the user's own notes");
    EXPECT_EQ(Records(), 2);

    // Its own earlier output, and a path that the user typed, are replaced without a word.
    app.dialogs.yes = false;
    // The standing answer is now No, so a question here would both raise the count and stop the
    // write.
    Encrypt(source);
    const QString typed = app.Write("typed.out", "earlier");
    app.Type("AEEdit2", typed);
    app.Click("AEEncFBtn");
    EXPECT_EQ(app.dialogs.asked.size(), 2);
    EXPECT_NE(content_of(typed), "earlier");
    app.Type("AEEdit1", app.Home("back.txt"));
    // For a decryption the first field is the output and the second the input, so this reads
    // typed.out back and proves that it was replaced with a whole encrypted file.
    app.Click("AEDenFBtn");
    EXPECT_EQ(content_of(app.Home("back.txt")), "the source");

    // In a list run, No keeps that one file, and the others are encrypted.
    const QString stranger = app.Write("Vexlo/x.enc", "someone else's");
    // list/x goes to Vexlo/x.enc, which the program has no record of writing, while y.enc is free.
    // Only x can raise a question.
    app.Pick("TEOpnBtn", {app.Write("list/x", "x"), app.Write("list/y", "y")});
    app.Reveal("AEEdit1");
    app.Click("CHKENALL");
    app.EncryptFile("AE", "anything");
    EXPECT_EQ(app.dialogs.asked.size(), 3);
    EXPECT_EQ(content_of(stranger), "someone else's");
    EXPECT_TRUE(QFileInfo::exists(app.Data("y.enc")));
    // Two rows stood before the silent replacements. Encrypting notes.txt to the same output again
    // adds none, typed.out adds one, y adds one, and the declined x adds none.
    EXPECT_EQ(Records(), 4);  // first.txt, notes.txt twice, list/y.
}

TEST(OwnFilesAtTheEdge, AZipCannotUnpackOntoTheTablesNorMakeAFolderOfTheirNames) {
    Program app;
    // pack.zip unpacks into a folder named after it, so the data folder is moved to that very
    // place and an entry's name can hit the table.
    app.Restart([&] {
        app.environment.data_folder = app.Home("Downloads/RecvUnZip/pack");
        QDir().mkpath(app.environment.data_folder);
    });
    app.EncryptFile("SPK", app.Write("a.txt", "a"));
    const QByteArray table = content_of(app.Data("VexloHist.cds"));
    ASSERT_FALSE(table.isEmpty());

    const QString zip = app.Home("pack.zip");
    // The harmless entry comes first, so its absence afterwards shows that the names are checked
    // before anything is unpacked.
    TZipFile::Write(zip, {{"harmless.txt", QByteArray("x")}, {"VexloHist.cds", QByteArray("x")}});
    app.Pick("TEUnZipBtn", {zip});
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    EXPECT_EQ(content_of(app.Data("VexloHist.cds")), table);
    EXPECT_FALSE(QFileInfo::exists(app.Data("harmless.txt")));

    // The journal's name is a folder in the entry's path this time, which a check of the last part
    // alone would let through.
    TZipFile::Write(zip, {{"VexloHist.cds-journal/x.txt", QByteArray("x")}});
    app.Pick("TEUnZipBtn", {zip});
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    EXPECT_FALSE(QFileInfo::exists(app.Data("VexloHist.cds-journal")));

    // The history is still written.
    app.EncryptFile("SPK", app.Write("b.txt", "b"));
    EXPECT_EQ(app.Told(), "");
    app.Reveal("ListBox2");
    EXPECT_EQ(app.Find<QListWidget>("ListBox2")->count(), 2);
}

/// Encrypts on the SPECK page into each of `outputs`, and expects every one refused and unmade.
void expect_refused(Program& app, const QStringList& outputs) {
    const QString source = app.Write("a.txt", "a");
    for (const QString& output : outputs) {
        app.Type("SPKEdit2", output);
        app.EncryptFile("SPK", source);
        // The path is streamed so that a failure tells which output of the list was let through.
        EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal)) << output.toStdString();
    }
}

TEST(OwnFilesOnAStick, AreRefusedUnderAnyCase) {
    if (auto why = ExfatFolder::why_not()) GTEST_SKIP() << "No exFAT stick: " << *why;
    // Declared before `app`, and so destroyed after it: the program is gone before the stick that
    // holds its data folder.
    const ExfatFolder stick;
    Program app;
    app.Restart([&] { app.environment.data_folder = from_path(stick.path()); });
    for (const char* name : {"a", "b", "c"}) app.EncryptFile("SPK", app.Write(name, name));
    const QByteArray table = content_of(app.Data("VexloHist.cds"));

    // exFAT ignores case, so vexlohist.CDS opens the table itself, though the text differs from
    // the name the program uses.
    expect_refused(
        app, {app.Data("vexlohist.CDS"), app.Data("OPTIONS.cds-wal"), app.Data("GDrive.INI")});
    EXPECT_EQ(content_of(app.Data("VexloHist.cds")), table);
    app.Reveal("ListBox2");
    EXPECT_EQ(app.Find<QListWidget>("ListBox2")->count(), 3);
}

// A bind mount is not a link, so resolving links does not lead from the second path back to the
// first. The folder has to be recognised as the same one by other means than its text.
TEST(OwnFilesElsewhere, AreRefusedThroughASecondMountOfTheirFolder) {
    if (auto why = why_no_mounts()) GTEST_SKIP() << "No bind mounts: " << *why;
    Program app;
    app.EncryptFile("SPK", app.Write("first.txt", "first"));  // Makes a key in the configuration.
    const BindMount data(to_path(app.environment.data_folder));
    const BindMount config(to_path(app.environment.config_folder));

    const QString data_again = from_path(data.path()), config_again = from_path(config.path());
    // None of these files exists, as the checks below confirm, so the refusal must come from the
    // folder and the form of the name, not from comparing with a file on disk.
    expect_refused(app, {data_again + "/Options.cds-wal", data_again + "/dropbox.ini",
                         config_again + "/sealing-key-ffffffffffffffff.key"});
    for (const char* name : {"Options.cds-wal", "dropbox.ini"}) {
        EXPECT_FALSE(QFileInfo::exists(app.Data(name))) << name;
    }
    EXPECT_FALSE(
        QFileInfo::exists(app.environment.config_folder + "/sealing-key-ffffffffffffffff.key"));
}

TEST(SealingKey, IsToldOnceWhereItWentWithoutAKeychain) {
    Program app;
    EXPECT_THAT(app.dialogs.key_notices, testing::IsEmpty());
    app.EncryptFile("SPK", app.Write("a.txt", "a"));
    ASSERT_EQ(app.dialogs.key_notices.size(), 1);
    EXPECT_THAT(app.dialogs.key_notices[0].toStdString(),
                testing::HasSubstr(app.environment.config_folder.toStdString() + "/sealing-key-"));
    // The notices outlive the restart, so a count that stays at 1 means that the second run found
    // the first run's key and had nothing to tell.
    app.Restart();
    app.EncryptFile("SPK", app.Write("b.txt", "b"));
    EXPECT_EQ(app.dialogs.key_notices.size(), 1);
}

TEST(RealPath, IsOneTextForEveryWayToAFileAndNeverRaises) {
    const TemporaryFolder root;
    const QString folder = from_path(root.path());
    QDir().mkpath(folder + "/real");
    QFile::link(folder + "/real", folder + "/link");
    // new.txt does not exist, yet the link in its folder must still be resolved. Qt's
    // canonicalFilePath() gives an empty text for a missing file, so it would not do alone.
    EXPECT_EQ(real_path(folder + "/link/new.txt"), folder + "/real/new.txt");
    EXPECT_EQ(real_path(folder + "/real/../real/./new.txt"), folder + "/real/new.txt");
    // An empty path stays empty and does not turn into the current folder, whereas a relative one
    // becomes absolute.
    EXPECT_EQ(real_path(""), "");
    EXPECT_TRUE(real_path("relative.txt").startsWith('/'));
}

/// A killed decryption on a stick leaves its plain text under a hidden name; the next one clears
/// it.
TEST(OwnFilesOnAStick, WhatAKilledWriteLeftGoesWithTheNextDecryption) {
    if (auto why = ExfatFolder::why_not()) GTEST_SKIP() << "No exFAT stick: " << *why;
    const ExfatFolder stick;
    Program app;
    const QString plain = from_path(stick / "report.txt");
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("the report") == 10);
    file.close();
    app.EncryptFile("SAL", plain);
    // Removed so that the text compared at the end can only come from the decryption.
    QFile::remove(plain);
    const auto hidden = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(stick.path())) {
            count += entry.path().filename().string().starts_with(".vexlo-");
        }
        return count;
    };
    leave_a_killed_write(stick / "report.txt", bytes_of("plain text of a killed decryption"));
    // One killed write leaves two hidden files, and the next decryption has to clear both.
    ASSERT_EQ(hidden(), 2);

    app.Click("SALDenFBtn");
    EXPECT_EQ(content_of(plain), "the report");
    EXPECT_EQ(hidden(), 0);
}

TEST(OwnFilesAtTheEdge, APeerCannotSendOverThem) {
    const LoopbackNetwork network;
    Program victim(network);
    // Receiving into the data folder makes an offered name point at the program's own files.
    victim.Type("OPTSaveFolder", victim.environment.data_folder);
    victim.Click("TOSaveBtn");
    victim.EncryptFile("SPK", victim.Write("a.txt", "a"));
    const QByteArray table = content_of(victim.Data("VexloHist.cds"));

    RawPeer peer(network);
    // Quietly, as a stranger may send many.
    for (const char* name : {"VexloHist.cds", "Options.cds-journal", "gdrive.ini"}) {
        peer.Send(QString("FEncr") + name + " - x");
        // The offer arrives over the network, so the status has to be awaited before the next name
        // is sent.
        wait_until([&] {
            return victim.Status() == QString("File ") + name +
                                          " Refused: the program keeps a file of its own under "
                                          "that name in Your receive folder.";
        });
    }
    EXPECT_THAT(victim.dialogs.told, testing::IsEmpty());
    EXPECT_THAT(victim.dialogs.asked, testing::IsEmpty());
    EXPECT_EQ(content_of(victim.Data("VexloHist.cds")), table);
    // content_of() answers "(missing)" for a file that is not there, so this shows that none was
    // made.
    EXPECT_EQ(content_of(victim.Data("Options.cds-journal")), "(missing)");
    EXPECT_EQ(content_of(victim.Data("gdrive.ini")), "(missing)");
}

/// The names of the hidden files that writes wait in, which a stranger could otherwise send as a
/// journal that replaces a file of the user's.
TEST(HiddenNames, AreTakenByNoPeerZipOrTypedOutput) {
    const char* const hidden = "as Vexlo names its hidden temporary files";
    const LoopbackNetwork network;
    Program victim(network);
    const QString home = victim.Home("");
    victim.Type("OPTSaveFolder", home);
    victim.Click("TOSaveBtn");
    RawPeer peer(network);
    // Case, a closing dot and a missing last part vary, so the check cannot rely on one exact
    // form. Order matters too: .vexlo-5 is the start of the first two names, and sent right after
    // either it would be found in the old status, ending the wait too early. The upper-case name
    // between them prevents that.
    for (const char* name : {".vexlo-5-1", ".vexlo-5-j3", ".VEXLO-5-b2.", ".vexlo-5"}) {
        peer.Send(QString("FEncr") + name + " - x");
        wait_until([&] { return victim.Status().contains(name); });
        EXPECT_THAT(victim.Status().toStdString(), testing::HasSubstr(hidden)) << name;
    }
    EXPECT_THAT(victim.dialogs.asked, testing::IsEmpty());

    const QString zip = victim.Home("pack.zip");
    TZipFile::Write(zip, {{"harmless.txt", QByteArray("x")}, {"in/.vexlo-5-j3", QByteArray("x")}});
    victim.Pick("TEUnZipBtn", {zip});
    EXPECT_THAT(victim.Told().toStdString(), testing::HasSubstr(hidden));

    victim.Type("SPKEdit2", victim.Home(".vexlo-5-1"));
    victim.EncryptFile("SPK", victim.Write("a.txt", "a"));
    EXPECT_THAT(victim.Told().toStdString(), testing::HasSubstr(hidden));
    // QDir leaves dot files out unless Hidden is given, and without it this loop would pass
    // whatever was left behind.
    for (const QString& name : QDir(home).entryList(QDir::AllEntries | QDir::Hidden)) {
        EXPECT_FALSE(name.startsWith(".vexlo-", Qt::CaseInsensitive)) << name.toStdString();
    }
    // The refused zip does not even leave its empty folder in the receive folder.
    EXPECT_FALSE(QFileInfo::exists(victim.Home("pack")));
}

}  // namespace
}  // namespace vexlo::test
