#include "app/shell/own_files.h"

#include <QBuffer>

#include <unistd.h>

#include "platform/zip/ZipFile.h"
#include "tests/app/Program.h"
#include "tests/app/RawPeer.h"

namespace vexlo::test {
namespace {

const char* const refusal = "is one of Vexlo's own files";

TEST(OwnFiles, AreKnownUnderEveryName) {
    const TemporaryFolder root;
    const QString data = from_path(root / "data");
    const QString config = from_path(root / "config");
    const QString other = from_path(root / "other");
    for (const QString& folder : {data, config, other}) QDir().mkpath(folder);
    write_file(root / "data/Table.cds", view_of(QByteArray("rows")));
    write_file(root / "config/sealing-key-0123456789abcdef.key", view_of(QByteArray("key")));
    QFile::link(data, other + "/data-link");
    QFile::link(data + "/Table.cds", other + "/table-link");
    ASSERT_EQ(::link(qPrintable(data + "/Table.cds"), qPrintable(other + "/table-hard")), 0);
    ASSERT_EQ(::link(qPrintable(config + "/sealing-key-0123456789abcdef.key"),
                     qPrintable(other + "/key-hard")),
              0);
    const OwnFiles own(data, {"Table.cds", "token.ini"}, config);

    const std::pair<QString, bool> cases[] = {
        {data + "/Table.cds", true},
        {data + "/Table.cds-journal", true},
        {data + "/Table.cds-wal", true},
        {data + "/Table.cds-shm", true},
        {data + "/token.ini", true},
        {data + "/../data/./Table.cds", true},
        {other + "/data-link/token.ini", true},
        {other + "/table-link", true},
        {other + "/table-hard", true},
        {other + "/key-hard", true},
        {config + "/sealing-key-0123456789abcdef.key", true},
        {config + "/sealing-key-fedcba9876543210.keychain", true},
        {config + "/sealing-key-00112233445566ff.abandoned", true},
        {data + "/Table.cds.enc", false},
        {data + "/Table.cds-journal.dec", false},
        {data + "/sealing-key-0123456789abcdef.key", false},
        {config + "/Table.cds", false},
        {other + "/Table.cds", false},
        {other + "/token.ini", false},
        {"", false},
    };
    for (const auto& [path, is_own] : cases)
        EXPECT_EQ(own.Contains(path), is_own) << path.toStdString();
    EXPECT_THROW(own.Refuse(other + "/table-hard"), Exception);
    EXPECT_NO_THROW(own.Refuse(other + "/Table.cds"));
    EXPECT_FALSE(OwnFiles().Contains("Table.cds"));
}

class AESPageOutput : public testing::Test {
protected:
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
        app.Type("AEEdit2", "");
        app.Type("AEEdit1", source);
        app.Click("AEEncFBtn");
    }

    Program app;
    QByteArray table;
};

TEST_F(AESPageOutput, NeverReplacesATableOrItsJournal) {
    ASSERT_EQ(Records(), 1);
    Encrypt(app.Write("elsewhere/VexloHist.cds", "a source"));
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    EXPECT_EQ(content_of(app.Data("VexloHist.cds")), table);

    // A name that the user typed, on a page that writes beside the source, and a decryption.
    app.Type("SPKEdit2", app.Data("Options.cds"));
    app.EncryptFile("SPK", app.Home("elsewhere/VexloHist.cds"));
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    app.Type("SALEdit2", "");
    app.EncryptFile("SAL", app.Home("first.txt"));
    app.Type("SALEdit1", app.Data("VexloHist.cds-journal"));
    app.Click("SALDenFBtn");
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    EXPECT_FALSE(QFileInfo::exists(app.Data("VexloHist.cds-journal")));

    // A list run, one of whose outputs a link leads to the table, writes none of them.
    app.Pick("TEOpnBtn", {app.Write("list/a", "a"), app.Write("list/b", "b")});
    ASSERT_TRUE(QFile::link(app.Data("VexloHist.cds"), app.Home("list/b.enc")));
    app.Reveal("SPKEdit1");
    app.Click("CHKENALL");
    app.EncryptFile("SPK", "anything");
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    EXPECT_TRUE(QFileInfo(app.Home("list/b.enc")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(app.Home("list/a.enc")));
    EXPECT_EQ(app.Find<QListWidget>("ListBox1")->count(), 2);
    EXPECT_EQ(Records(), 2);  // first.txt on two pages.
}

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
    Encrypt(source);
    const QString typed = app.Write("typed.out", "earlier");
    app.Type("AEEdit2", typed);
    app.Click("AEEncFBtn");
    EXPECT_EQ(app.dialogs.asked.size(), 2);
    EXPECT_NE(content_of(typed), "earlier");
    app.Type("AEEdit1", app.Home("back.txt"));
    app.Click("AEDenFBtn");
    EXPECT_EQ(content_of(app.Home("back.txt")), "the source");

    // In a list run, No keeps that one file, and the others are encrypted.
    const QString stranger = app.Write("Vexlo/x.enc", "someone else's");
    app.Pick("TEOpnBtn", {app.Write("list/x", "x"), app.Write("list/y", "y")});
    app.Reveal("AEEdit1");
    app.Click("CHKENALL");
    app.EncryptFile("AE", "anything");
    EXPECT_EQ(app.dialogs.asked.size(), 3);
    EXPECT_EQ(content_of(stranger), "someone else's");
    EXPECT_TRUE(QFileInfo::exists(app.Data("y.enc")));
    EXPECT_EQ(Records(), 4);  // first.txt, notes.txt twice, list/y.
}

TEST(OwnFilesAtTheEdge, AZipCannotUnpackOntoTheTables) {
    Program app;
    app.Restart([&] {
        app.environment.data_folder = app.Home("Downloads/RecvUnZip/pack");
        QDir().mkpath(app.environment.data_folder);
    });
    app.EncryptFile("SPK", app.Write("a.txt", "a"));
    const QByteArray table = content_of(app.Data("VexloHist.cds"));
    ASSERT_FALSE(table.isEmpty());

    const QString zip = app.Home("pack.zip");
    TZipFile::Write(zip, {{"harmless.txt", QByteArray("x")}, {"VexloHist.cds", QByteArray("x")}});
    app.Pick("TEUnZipBtn", {zip});
    EXPECT_THAT(app.Told().toStdString(), testing::HasSubstr(refusal));
    EXPECT_EQ(content_of(app.Data("VexloHist.cds")), table);
    EXPECT_FALSE(QFileInfo::exists(app.Data("harmless.txt")));
}

TEST(OwnFilesAtTheEdge, APeerCannotSendOverThem) {
    const LoopbackNetwork network;
    Program victim(network);
    victim.Type("OPTSaveFolder", victim.environment.data_folder);
    victim.Click("TOSaveBtn");
    victim.EncryptFile("SPK", victim.Write("a.txt", "a"));
    const QByteArray table = content_of(victim.Data("VexloHist.cds"));

    RawPeer peer(network);
    for (const char* name : {"VexloHist.cds", "Options.cds-journal", "gdrive.ini"}) {
        peer.Send(QString("FEncr") + name + " - x");
        wait_until([&] { return victim.dialogs.told.size() == 1; });
        EXPECT_THAT(victim.Told().toStdString(), testing::HasSubstr(refusal)) << name;
    }
    EXPECT_THAT(victim.dialogs.asked, testing::IsEmpty());
    EXPECT_EQ(content_of(victim.Data("VexloHist.cds")), table);
    EXPECT_EQ(content_of(victim.Data("Options.cds-journal")), "(missing)");
    EXPECT_EQ(content_of(victim.Data("gdrive.ini")), "(missing)");
}

}  // namespace
}  // namespace vexlo::test
