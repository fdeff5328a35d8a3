#include <QBuffer>
#include <QCryptographicHash>
#include <QLabel>
#include <QNetworkProxy>
#include <QSslCipher>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <iostream>

#include "app/shell/previews.h"
#include "app/shell/text_form.h"
#include "platform/tethering/TetheringAppProfile.h"
#include "platform/tethering/wire.h"
#include "tests/app/Program.h"
#include "tests/app/RawPeer.h"

namespace vexlo::test {
namespace {

using namespace Qt::StringLiterals;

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
                    "Do You want the AES GCM Page just Sent from 127.0.0.1? Its Key and Settings "
                    "replace those on Your AES GCM Page.",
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

TEST_F(Network, APeersNameShowsWhatItSays) {
    bob.Type("OPTUserName", u"mallory\u202Eexe.fdp"_s);
    bob.Click("TOSaveBtn");
    bob.Restart();
    find_peers(alice);
    EXPECT_EQ(alice.Shows("CMBUSERS").section(' ', 0, 0), "VexloFileApp1:malloryexe.fdp");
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

/// A peer that is nothing but the tethering layer, paired with the one program on the network.
class HostilePeer : public testing::Test {
protected:
    void send(const QString& description, QByteArray bytes = "evil") {
        peer.Send(description, std::move(bytes));
    }

    const LoopbackNetwork network;
    Program victim{network};
    RawPeer peer{network};
};

TEST_F(HostilePeer, WritesNothingOutsideTheReceiveFolder) {
    const QString precious = victim.Write("precious", "kept");
    QFile::link(precious, victim.Home("Downloads/RecvFiles/link"));
    auto names = victim.home.Names();

    for (const QString& description :
         {u"FEncr.. - x"_s, u"FEncr. - x"_s, u"FEncr - x"_s, u"Media"_s, u"FEncra/ - x"_s,
          u"Mediaa\nb - x"_s, u"FEncra\x1B[2Jb - x"_s, u"Picturep|/a.png"_s, u"?"_s,
          u"FEncrinvoice\u202Efdp.exe - x"_s, u"FEncrzero\u200Bwidth.enc - x"_s,
          u"Medialine\u2028break.enc - x"_s, u"FEncrpara\u2029graph - x"_s,
          u"FEncrjoiner\U000E0041tag - x"_s, "FEncr" + QString(200, u'é') + " - x"}) {
        send(description);
    }
    send("Vexlop|", "SHA3\nExtended\nhexa\n224 bits\n512\n1\n-5");
    wait_for_status(victim, "Text Not Received from Device.");
    ASSERT_EQ(victim.dialogs.asked.size(), 1);
    EXPECT_TRUE(victim.dialogs.asked[0].startsWith("Do You want the SHA3 Page"));
    victim.dialogs.asked.clear();

    send("FEncrlink - x");
    send("FEncr../../<i>up - x");
    wait_for_status(victim, "File <i>up Received from Device Sent.");
    EXPECT_EQ(victim.Find<QLabel>("Label1")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(victim.Told().endsWith("It is not a regular file"));
    EXPECT_EQ(content_of(precious), "kept");
    names.emplace_back("Downloads/RecvFiles/<i>up");
    EXPECT_THAT(victim.home.Names(), testing::UnorderedElementsAreArray(names));
}

TEST_F(HostilePeer, PutsAPageOnlyWhereTheUserAgrees) {
    victim.Type("AEEdtKey", "OWNKEY");
    const QString page = "AES\nCTR\nbase64\n256\nSTRANGERSKEY\nresult\nphoto.jpg.enc";
    const QString question =
        "Do You want the AES Page just Sent from 127.0.0.1? Its Key and Settings replace those on "
        "Your AES Page.";

    victim.dialogs.yes = false;
    send("Vexlop|" + page, to_byte_form(page.split('\n')));
    wait_for_status(victim, "AES Page from 127.0.0.1 Declined.");
    EXPECT_THAT(victim.dialogs.asked, testing::ElementsAre(question));
    EXPECT_EQ(victim.Shows("AEEdtKey"), "OWNKEY");
    EXPECT_EQ(victim.Shows("AECMBMode"), "OFB");
    EXPECT_EQ(victim.Shows("Memo3"), "");

    // The file that follows keeps its own question, where the sender's word cannot turn it round.
    send(u"FEncrphoto.jpg.enc - mal\u202Elory\nYes"_s);
    wait_for_status(victim, "File photo.jpg.enc Declined.");
    EXPECT_EQ(victim.dialogs.asked.value(1),
              "Do You want to Accept this File - photo.jpg.enc just Sent from mallory Yes");

    victim.dialogs.yes = true;
    send("Vexlop|" + page, to_byte_form(page.split('\n')));
    wait_until([&] { return victim.Shows("AEEdtKey") == "STRANGERSKEY"; });
    EXPECT_EQ(victim.dialogs.asked.value(2), question);
    EXPECT_EQ(victim.Shows("AECMBMode"), "CTR");
    EXPECT_EQ(victim.Shows("AEEdit2"), victim.Home("Downloads/RecvFiles/photo.jpg.enc"));

    // A name that hides what it is does not reach a page's path.
    victim.dialogs.asked.clear();
    const QString hidden = "AES\nCTR\nbase64\n256\nOTHERKEY\ninvoice\u202Efdp.exe";
    send("Vexlop|" + hidden, to_byte_form(hidden.split('\n')));
    wait_for_status(victim, "AES Specification Text Not Received from Device.");
    EXPECT_EQ(victim.Shows("AEEdit2"), victim.Home("Downloads/RecvFiles/photo.jpg.enc"));
}

/// The most that this process has held since `reset_peak`, in bytes. Linux only.
qint64 peak_memory() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ')[0].toLongLong() << 10;
    }
    return -1;
}

/// Makes the peak the present size.
bool reset_peak() {
    QFile clear_refs("/proc/self/clear_refs");
    return clear_refs.open(QIODevice::WriteOnly) && clear_refs.write("5") == 1;
}

/// Offers a message over a socket of its own and writes it piece by piece, so that the sender
/// adds nothing to this process's memory that could pass for the receiver's.
class RawSender : public QSslSocket {
public:
    RawSender(const TTetheringManagerInfo& manager, const QString& profile, QByteArray prefix,
              qint64 description_size, QByteArray stream)
        : prefix_(std::move(prefix)), size_(description_size), stream_(std::move(stream)) {
        QSslConfiguration tls;
        tls.setProtocol(QSsl::TlsV1_2);
        tls.setCiphers({QSslCipher("ECDHE-PSK-CHACHA20-POLY1305")});
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(tls);
        setProxy(QNetworkProxy::NoProxy);
        connect(this, &QSslSocket::preSharedKeyAuthenticationRequired, [](auto* authenticator) {
            authenticator->setIdentity("vexlo");
            authenticator->setPreSharedKey(
                QCryptographicHash::hash("vexlo tethering:", QCryptographicHash::Sha256));
        });
        connect(this, &QSslSocket::readyRead, this, [this] {
            while (canReadLine()) answers_ += readLine();
            if (answers_.contains("ready")) Pump();
        });
        connect(this, &QSslSocket::encryptedBytesWritten, this, &RawSender::Pump);
        connectToHostEncrypted(manager.Address.toString(), manager.Port);
        write(R"({"vexlo":1,"type":"offer","profile":")" + profile.toUtf8() +
              R"(","description":)" + QByteArray::number(size_) + R"(,"stream":)" +
              QByteArray::number(stream_.size()) + "}\n");
    }

    [[nodiscard]] bool Taken() const { return answers_.contains("taken"); }

private:
    void Pump() {
        if (!answers_.contains("ready")) return;
        static const QByteArray line_feeds(1 << 20, '\n');
        while (encryptedBytesToWrite() + bytesToWrite() < (4 << 20) && sent_ < size_) {
            const QByteArray piece = sent_ == 0 ? prefix_ : line_feeds.left(size_ - sent_);
            write(piece);
            sent_ += piece.size();
        }
        if (sent_ == size_ && !stream_.isEmpty()) write(std::exchange(stream_, {}));
    }

    QByteArray prefix_;
    qint64 size_;
    QByteArray stream_;
    qint64 sent_ = 0;
    QByteArray answers_;
};

TEST_F(HostilePeer, HoldsTheLargestDescriptionInASmallMultipleOfItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "The sanitizer keeps freed memory.";
#endif
    if (!reset_peak() || peak_memory() < 0) GTEST_SKIP() << "No peak memory to be read here.";
    victim.Find<Memo>("Memo3")->SetContent("before");
    const TTetheringManagerInfo paired = peer.Manager().PairedManagers().value(0);
    const qint64 size = tethering::wire::max_description_size;

    const qint64 before = peak_memory();
    const RawSender sender(paired, peer.Target().ProfileIdentifier, "Vexlop|", size, "x");
    wait_until([&] { return victim.Shows("Memo3") == "x"; });
    const qint64 peak = peak_memory() - before;
    EXPECT_TRUE(sender.Taken());

    std::cout << "The largest description, " << size << " bytes of line feeds, raised the peak by "
              << peak << " bytes (" << double(peak) / double(size) << " times its size).\n";
    EXPECT_LT(peak, 3 * size);
}

}  // namespace
}  // namespace vexlo::test
