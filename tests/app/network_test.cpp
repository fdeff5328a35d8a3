#include <QBuffer>
#include <QLabel>

#include "app/shell/previews.h"
#include "platform/tethering/TetheringAppProfile.h"
#include "tests/app/Program.h"
#include "tests/app/RawPeer.h"

namespace vexlo::test {
namespace {

int peer_count(const Program& app) {
    return app.Find<QComboBox>("CMBUSERS")->count();
}

void find_peers(Program& app, int count = 1) {
    app.Click("ShrFindBtn");
    wait_until([&] { return peer_count(app) == count; });
}

void wait_for_status(const Program& app, const QString& status) {
    wait_until([&] { return app.Status() == status; });
}

class Network : public testing::Test {
protected:
    Network() {
        alice.Type("OPTUserName", "anne-marie");
        alice.Click("TOSaveBtn");
        find_peers(alice);
    }

    void Share(const QString& name, const QByteArray& content) {
        alice.Pick("TSSelectBtn", {alice.Write(name, content)});
        alice.Click("SendBtn");
    }

    QString Received(const QString& name) const { return bob.Home("Downloads/RecvFiles/" + name); }

    LoopbackNetwork network;
    Program alice{network}, bob{network};
};

TEST_F(Network, AGcmPageDecryptsAtTheReceiver) {
    // Typed without a final delimiter.
    QDir().mkpath(bob.Home("in.box"));
    bob.Type("OPTSaveFolder", bob.Home("in.box"));
    bob.Click("TOSaveBtn");

    const QByteArray content = to_byte_array(seeded_bytes(3'000'000));
    alice.EncryptFile("AEG", alice.Write("a|b.pdf", content));
    alice.Click("TESendBtn");
    EXPECT_EQ(alice.Status(), "Encryption Information Successfully Sent.");

    wait_for_status(bob, "File a|b.pdf.tag Received from Device Sent.");
    EXPECT_THAT(bob.dialogs.asked,
                testing::ElementsAre(
                    "Do You want to Accept this File - a|b.pdf.enc just Sent from anne-marie",
                    "Do You want to Accept this File - a|b.pdf.tag just Sent from anne-marie"));
    EXPECT_EQ(bob.Page(), "AES GCM");
    bob.Click("AEGDenFBtn");
    EXPECT_TRUE(content_of(bob.Home("in.box/a|b.pdf")) == content);
}

TEST_F(Network, AFileThatDoesNotFollowIsNotCalledSent) {
    alice.EncryptFile("SAL", alice.Write("a", "file"));
    alice.Click("TESendBtn");
    EXPECT_EQ(alice.Status(), "Encryption Information and Files Successfully Sent.");

    QFile::remove(alice.Home("a.enc"));
    alice.Click("TESendBtn");
    EXPECT_TRUE(alice.Told().startsWith("Cannot open file"));
    EXPECT_EQ(alice.Status(), "Encryption Information Sent, but a File did not follow.");
}

TEST_F(Network, PicturesAndTextsAreShown) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    Share("red.png", to_png(picture));
    wait_for_status(bob, "Photo Received from Device Sent.");
    EXPECT_EQ(bob.Find<PictureView>("Image4")->Picture(), picture);
    EXPECT_EQ(bob.Shows("Edit5"), "red.png");

    Share("note.txt", "<b>one</b>\r\ntwo é");
    EXPECT_EQ(alice.Status(), "Text Successfully Sent.");
    wait_for_status(bob, "Text Received from Device Sent.");
    EXPECT_EQ(bob.Shows("Memo3"), "<b>one</b>\ntwo é");

    // A path that is typed over the chosen one must not send the earlier preview.
    alice.Type("Edit4", alice.Write("typed.txt", "typed"));
    alice.Click("SendBtn");
    wait_until([&] { return bob.Shows("Memo3") == "typed"; });
    alice.Type("Edit4", alice.Home("other.png"));
    alice.Click("SendBtn");
    EXPECT_EQ(alice.Told(), "Please, Select a Photo before Sending");
}

TEST_F(Network, WhatIsNotPlainTextArrivesWhole) {
    const std::pair<QString, QByteArray> files[] = {
        {"paper.pdf", "%PDF-1.4\r\n"}, {"latin.txt", "caf\xE9"}, {"x.db", ""}, {"a.mp3", "ID3"}};
    for (const auto& [name, content] : files) {
        Share(name, content);
        wait_for_status(bob, "Media " + name + " Received from Device Sent.");
        EXPECT_EQ(content_of(Received(name)), content);
    }
    EXPECT_EQ(alice.Status(), "Media File Successfully Sent");

    bob.dialogs.yes = false;
    Share("a.mp3", "unwanted");
    wait_for_status(bob, "Media a.mp3 Declined.");
    EXPECT_EQ(content_of(Received("a.mp3")), "ID3");
}

TEST_F(Network, MessagesWaitWhileAQuestionIsOpen) {
    bob.dialogs.while_asking = [&] {
        Share("second.txt", "second");
        QTest::qWait(50);
        EXPECT_EQ(bob.Shows("Edit5"), "first.mp3");
    };
    Share("first.mp3", "first");
    wait_until([&] { return bob.Shows("Memo3") == "second"; });
    EXPECT_EQ(content_of(Received("first.mp3")), "first");
}

TEST_F(Network, TheListHoldsOnlyLivingPeersWithOurPrefix) {
    Program photos(network);
    photos.Click("OPTSharePhotos");
    photos.Click("TOSaveBtn");
    photos.Restart();

    find_peers(alice);
    EXPECT_EQ(alice.Shows("CMBUSERS"),
              "VexloFileApp1:" + bob.window().windowTitle().section(' ', 1));
    bob.Quit();
    wait_until([&] { return peer_count(alice) == 0; });
    EXPECT_FALSE(alice.Find("SendBtn")->isEnabled() || alice.Find("TESendBtn")->isEnabled());
}

TEST(PeerWithAPassword, IsAnsweredWithTheOption) {
    const LoopbackNetwork network;
    TTetheringManager manager(network.Settings());
    TTetheringAppProfile profile(manager);
    manager.SetText("Lumiframe");
    manager.SetPassword("2468");
    manager.SetEnabled(true);
    profile.SetText("VexloFileApp1:guarded");
    profile.SetEnabled(true);

    Program app(network);
    app.Type("OPTPeerPassword", "2468");
    app.Click("TOSaveBtn");
    find_peers(app);
    EXPECT_EQ(app.Shows("CMBUSERS"), "VexloFileApp1:guarded");
}

TEST(HostilePeer, WritesNothingOutsideTheReceiveFolder) {
    const LoopbackNetwork network;
    Program victim(network);
    const QString precious = victim.Write("precious", "kept");
    QFile::link(precious, victim.Home("Downloads/RecvFiles/link"));
    auto names = victim.home.Names();

    RawPeer peer(network);
    const auto send = [&](const QString& description, QByteArray bytes = "evil") {
        peer.Send(description, std::move(bytes));
    };

    for (const char* description :
         {"FEncr.. - x", "FEncr. - x", "FEncr - x", "Media", "FEncra/ - x", "Mediaa\nb - x",
          "FEncra\x1B[2Jb - x", "Picturep|/a.png", "?"}) {
        send(description);
    }
    send("Vexlop|", "SHA3\nExtended\nhexa\n224 bits\n512\n1\n-5");
    wait_for_status(victim, "Text Not Received from Device.");
    EXPECT_THAT(victim.dialogs.asked, testing::IsEmpty());

    send("FEncrlink - x");
    send("FEncr../../<i>up - x");
    wait_for_status(victim, "File <i>up Received from Device Sent.");
    EXPECT_EQ(victim.Find<QLabel>("Label1")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(victim.Told().endsWith("It is not a regular file"));
    EXPECT_EQ(content_of(precious), "kept");
    names.emplace_back("Downloads/RecvFiles/<i>up");
    EXPECT_THAT(victim.home.Names(), testing::UnorderedElementsAreArray(names));
}

}  // namespace
}  // namespace vexlo::test
