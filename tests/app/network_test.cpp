/*
 * Drives whole instances of the program over a loopback network and checks what a receiver asks,
 * shows and writes when pages, files, pictures and texts come in. One fixture pairs two programs
 * with each other; another pairs one program with a bare tethering peer that can send descriptions
 * the program itself would not. Two helper classes speak the wire protocol on sockets of their
 * own, where a test needs another source address, a steady memory use or many managers. Senders
 * and receivers share one process, so a test acts, waits for a visible sign, and only then checks.
 * Questions are answered by `dialogs.yes` and gathered in `dialogs.asked`, while `while_asking`
 * runs with a question still open.
 */
#include <QBuffer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSslCipher>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUdpSocket>
#include <deque>
#include <iostream>

#include <time.h>

#include "app/shell/SystemDialogs.h"
#include "app/shell/previews.h"
#include "app/shell/text_form.h"
#include "platform/tethering/TetheringAppProfile.h"
#include "platform/tethering/wire.h"
#include "tests/app/Program.h"
#include "tests/app/RawPeer.h"
#include "tests/support/Mounts.h"

namespace vexlo::test {
namespace {

using namespace Qt::StringLiterals;

int peer_count(const Program& app) {
    return app.Find<QComboBox>("CMBUSERS")->count();
}

// Starts a search and returns when the list holds exactly `count` peers; a longer list does not
// end the wait.
void find_peers(Program& app, int count = 1) {
    app.Click("ShrFindBtn");
    wait_until([&] { return peer_count(app) == count; });
}

// Compares the whole text. A status that an earlier message left behind would match as well, so
// tests that send the same kind twice wait on a field or on the list of what came instead.
void wait_for_status(const Program& app, const QString& status) {
    wait_until([&] { return app.Status() == status; });
}

/// A peer's words as a question shows them.
QString quoted(const QString& words) {
    // Inside the quotation marks stand U+2068 and U+2069, which isolate the words' writing
    // direction: a right-to-left name then cannot reorder the sentence around it.
    return u"\u201C\u2068"_s + words + u"\u2069\u201D"_s;
}

// Gives the exact wording that the program must use, with the address ahead of anything the peer
// chose. Tests compare the whole string, so a change of the program's wording has to be made here
// too.
QString file_question(const QString& name, const QString& sender, const QString& from = "127.0.0.1",
                      const QString& kind = "Accept this File") {
    return "Do You want to " + kind + " just Sent from " + from + "? Its name is " + quoted(name) +
           ", and its sender calls itself " + quoted(sender) + ".";
}

// The default sender is the name that the Network fixture saves for alice, so her tests need not
// repeat it.
QString media_question(const QString& name, const QString& sender = "anne-marie") {
    return file_question(name, sender, "127.0.0.1", "Add this Media or Database File");
}

/// The list of what came, the newest first, without the times.
QStringList what_came(const Program& app) {
    QStringList entries;
    const auto* list = app.Find<QListWidget>("ShrReceived");
    // The first ten characters of a row are its time and the gap after it; what is left begins
    // with the sender's address.
    for (int row = 0; row < list->count(); ++row) entries << list->item(row)->text().mid(10);
    return entries;
}

// Two programs on one private network. Alice has already found bob when a test body starts, so she
// can send at once.
class Network : public testing::Test {
protected:
    Network() {
        // The name is saved before the search, since bob's questions are expected to quote it.
        alice.Type("OPTUserName", "anne-marie");
        alice.Click("TOSaveBtn");
        find_peers(alice);
    }

    // Goes the way a user goes: writes the file in alice's home, picks it, clicks Send. It does
    // not wait for bob, so what he shows has to be waited for afterwards.
    void Share(const QString& name, const QByteArray& content) {
        alice.Pick("TSSelectBtn", {alice.Write(name, content)});
        alice.Click("SendBtn");
    }

    // Holds for bob's receive folder as it is at the start; a test that changes the folder in the
    // options builds its own path.
    QString Received(const QString& name) const { return bob.Home("Downloads/RecvFiles/" + name); }

    // Declared before the programs because both are constructed on it, and so destroyed after
    // them.
    LoopbackNetwork network;
    Program alice{network}, bob{network};
};

// One click sends three things: the page, the encrypted file and its tag. Each has its own
// question, and bob must then be able to decrypt with nothing but what arrived.
TEST_F(Network, AGcmPageDecryptsAtTheReceiver) {
    // Typed without a final delimiter.
    QDir().mkpath(bob.Home("in.box"));
    bob.Type("OPTSaveFolder", bob.Home("in.box"));
    bob.Click("TOSaveBtn");

    const QByteArray content = to_byte_array(seeded_bytes(3'000'000));
    // The name holds a `|`, which also separates the kind from the name in descriptions such as
    // `Textp|note.txt`, so this shows that such a name comes through whole.
    alice.EncryptFile("AEG", alice.Write("a|b.pdf", content));
    alice.Click("TESendBtn");
    EXPECT_EQ(
        alice.Status(),
        "Encryption Information and Files Sent: the Receiver uses them only if it Accepts them.");

    // The tag is the last of the three, so once its status shows, the page and the encrypted file
    // have been dealt with.
    wait_for_status(bob, "File a|b.pdf.tag Received from Device Sent.");
    EXPECT_THAT(bob.dialogs.asked,
                testing::ElementsAre(
                    "Do You want the AES GCM Page just Sent from 127.0.0.1? Its Key and Settings "
                    "replace those on Your AES GCM Page.",
                    file_question("a|b.pdf.enc", "anne-marie"),
                    file_question("a|b.pdf.tag", "anne-marie")));
    EXPECT_EQ(bob.Page(), "AES GCM");
    bob.Click("AEGDenFBtn");
    // Compared inside EXPECT_TRUE, so that a failure does not print three million bytes.
    EXPECT_TRUE(content_of(bob.Home("in.box/a|b.pdf")) == content);
}

TEST_F(Network, AFileThatDoesNotFollowIsNotCalledSent) {
    alice.EncryptFile("SAL", alice.Write("a", "file"));
    alice.Click("TESendBtn");
    EXPECT_EQ(
        alice.Status(),
        "Encryption Information and Files Sent: the Receiver uses them only if it Accepts them.");

    // The page still names the encrypted file after it is gone. The page's information can
    // therefore be sent while the file cannot, and the status has to tell the two apart.
    QFile::remove(alice.Home("a.enc"));
    alice.Click("TESendBtn");
    EXPECT_TRUE(alice.Told().startsWith("Cannot open file"));
    EXPECT_EQ(alice.Status(), "Encryption Information Sent, but a File did not follow.");
}

TEST_F(Network, PicturesAndTextsAreShown) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    Share("red.png", to_png(picture));
    EXPECT_EQ(alice.Status(), "Photo Successfully Sent.");
    wait_for_status(bob, "Photo Received from Device Sent.");
    EXPECT_EQ(bob.Find<PictureView>("Image4")->Picture(), picture);
    EXPECT_EQ(bob.Shows("Edit5"), "red.png");
    EXPECT_EQ(bob.Shows("IncomingFrom"), "From 127.0.0.1: red.png");

    // Three things are checked in one text: markup is shown as typed, CR LF becomes a single line
    // feed, and the accented letter survives its encoding.
    Share("note.txt", "<b>one</b>\r\ntwo é");
    EXPECT_EQ(alice.Status(), "Text Successfully Sent.");
    wait_for_status(bob, "Text Received from Device Sent.");
    EXPECT_EQ(bob.Shows("Memo3"), "<b>one</b>\ntwo é");
    EXPECT_EQ(bob.Shows("IncomingFrom"), "From 127.0.0.1: note.txt");
    // The text came second, so it stands first in the list.
    EXPECT_THAT(what_came(bob),
                testing::ElementsAre("127.0.0.1  Text Received from Device Sent.",
                                     "127.0.0.1  Photo Received from Device Sent."));

    // A path that is typed over the chosen one must not send the earlier preview.
    alice.Type("Edit4", alice.Write("typed.txt", "typed"));
    alice.Click("SendBtn");
    wait_until([&] { return bob.Shows("Memo3") == "typed"; });
    // No such file was written, so there is nothing to preview. The text shown before must not go
    // in its place, and the status of that earlier sending must be gone too.
    alice.Type("Edit4", alice.Home("other.png"));
    alice.Click("SendBtn");
    EXPECT_EQ(alice.Told(), "Please, Select a Photo before Sending");
    EXPECT_EQ(alice.Status(), "");
}

TEST_F(Network, NoTextIsCalledSentThatThePeerWouldRefuse) {
    Share("note.txt", "short");
    wait_for_status(bob, "Text Received from Device Sent.");
    // Edited to the longest that a peer shows, with the byte-order mark, and then one longer.
    auto* memo = alice.Find<Memo>("Memo2");
    // Plain ASCII, so the count of characters is also the count of bytes that the limit is about.
    const QString longest(most_text_file_bytes, u'x');
    // Two texts at the limit and one over it, then a short one, which shows that a refusal does
    // not stop later sending.
    for (const QString& text : {longest, longest + u'x', QString("after")}) {
        memo->SetContent(text);
        alice.Click("SendBtn");
        // True only for the second text, which is one character over.
        if (text.size() > longest.size()) {
            EXPECT_EQ(alice.Told(), "The text is too long to send.");
            EXPECT_EQ(alice.Status(), "");  // Not what the last that went said.
        } else {
            // Waits on the content, because the status has the same words for each text that
            // arrives.
            wait_until([&] { return bob.Find<Memo>("Memo3")->Content() == text; });
        }
    }
    // Three entries: the note, the longest text and the last one. The text that was refused at the
    // sender leaves none at the receiver.
    EXPECT_EQ(what_came(bob), QStringList(3, "127.0.0.1  Text Received from Device Sent."));
}

// The name alone does not make a text: `latin.txt` has a text's extension, but its last byte, E9,
// is not valid UTF-8 at the end of a file, so it has to travel as a file and keep that byte.
TEST_F(Network, WhatIsNotPlainTextArrivesWhole) {
    const std::pair<QString, QByteArray> files[] = {{"paper.pdf", "%PDF-1.4\r\n"},
                                                    {"latin.txt", "caf\xE9"},
                                                    {"x.db", ""},
                                                    {"x.bin", "\x7F"},
                                                    {"a.mp3", "ID3"}};
    for (const auto& [name, content] : files) {
        Share(name, content);
        EXPECT_EQ(alice.Status(),
                  name == "a.mp3" ? "Media File Sent: the Receiver keeps it only if it Accepts it."
                                  : "File Sent: the Receiver keeps it only if it Accepts it.");
        wait_for_status(bob, "Media " + name + " Received from Device Sent.");
        EXPECT_EQ(content_of(Received(name)), content);
    }

    // The loop above left an `a.mp3` with the content `ID3`. Declining a second file of that name
    // must leave the first as it was.
    bob.dialogs.yes = false;
    Share("a.mp3", "unwanted");
    wait_for_status(bob, "Media a.mp3 Declined.");
    EXPECT_EQ(content_of(Received("a.mp3")), "ID3");
}

TEST_F(Network, AFileOverOneOfTheSameNameIsSavedOnlyWhenTheUserKnows) {
    // Stands in the receive folder before anything is sent, so both offers of `notes.pdf` would
    // replace it.
    const QString mine = bob.Write("Downloads/RecvFiles/notes.pdf", "mine");
    const QString question =
        media_question("notes.pdf") + " It replaces the file of that name in Your receive folder.";

    bob.dialogs.yes = false;
    Share("notes.pdf", "theirs");
    wait_for_status(bob, "Media notes.pdf Declined.");
    EXPECT_THAT(bob.dialogs.asked, testing::ElementsAre(question));
    EXPECT_EQ(content_of(mine), "mine");

    bob.dialogs.yes = true;
    Share("notes.pdf", "theirs");
    wait_for_status(bob, "Media notes.pdf Received from Device Sent.");
    // Questions pile up over the whole test: index 0 is the declined offer, 1 this one, 2 the
    // offer of `fresh.pdf`.
    EXPECT_EQ(bob.dialogs.asked.value(1), question);
    EXPECT_EQ(content_of(mine), "theirs");

    // Where no file stands, the question says nothing of one.
    Share("fresh.pdf", "new");
    wait_for_status(bob, "Media fresh.pdf Received from Device Sent.");
    EXPECT_EQ(bob.dialogs.asked.value(2), media_question("fresh.pdf"));

    // Nor does it for what is no file, which is refused unasked, however many come.
    QDir().mkpath(Received("folder.pdf"));
    // Two refusals in a row could be taken for a count that silences the sender; three show that
    // these go on being listed one by one.
    for (int count = 0; count < 3; ++count) {
        Share("folder.pdf", "over a folder");
        // Three entries are there already, one declined and two received, so the refusals bring
        // the list to 4, 5 and 6.
        wait_until([&] { return what_came(bob).size() == 4 + count; });
    }
    EXPECT_EQ(bob.Status(),
              "Media folder.pdf Refused: Your receive folder holds something of that name that is "
              "not a file.");
    // Still the three questions from before the folder: a name that cannot be saved is refused
    // without asking.
    EXPECT_EQ(bob.dialogs.asked.size(), 3);
}

TEST_F(Network, MessagesWaitWhileAQuestionIsOpen) {
    // Runs while the question about the first file is open. The second message gets 50 ms in which
    // it could wrongly be shown, and the field must still name the first.
    bob.dialogs.while_asking = [&] {
        Share("second.txt", "second");
        QTest::qWait(50);
        EXPECT_EQ(bob.Shows("Edit5"), "first.mp3");
    };
    Share("first.mp3", "first");
    // The second text appears only after the question has been answered, and the first file is
    // saved even though another message came in the meantime.
    wait_until([&] { return bob.Shows("Memo3") == "second"; });
    EXPECT_EQ(content_of(Received("first.mp3")), "first");
}

// The third program shares photos, which gives it another prefix, so alice's list must keep to bob
// alone.
TEST_F(Network, TheListHoldsOnlyLivingPeersWithOurPrefix) {
    Program photos(network);
    photos.Click("OPTSharePhotos");
    photos.Click("TOSaveBtn");
    // The saved option is put to use by starting again.
    photos.Restart();

    find_peers(alice);
    // What follows the first space of bob's window title is the name he goes by: a title `A b c`
    // would give `b c`.
    EXPECT_EQ(alice.Shows("CMBUSERS"),
              "VexloFileApp1:" + bob.window().windowTitle().section(' ', 1));
    bob.Quit();
    wait_until([&] { return peer_count(alice) == 0; });
    // Neither button may stay enabled; either one alone would fail this.
    EXPECT_FALSE(alice.Find("SendBtn")->isEnabled() || alice.Find("TESendBtn")->isEnabled());
}

TEST_F(Network, APeersNameShowsWhatItSays) {
    // U+202E turns round the text after it, so `exe.fdp` would be read as `pdf.exe`. The name has
    // to be listed without the control and with its letters in the order sent.
    bob.Type("OPTUserName", u"mallory\u202Eexe.fdp"_s);
    bob.Click("TOSaveBtn");
    bob.Restart();
    find_peers(alice);
    EXPECT_EQ(alice.Shows("CMBUSERS").section(' ', 0, 0), "VexloFileApp1:malloryexe.fdp");
}

// The peer is made from the tethering layer itself, so that its manager can be given a password
// directly.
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
    // Has to match the manager's password and be saved before the search, since pairing is part of
    // finding a peer.
    app.Type("OPTPeerPassword", "2468");
    app.Click("TOSaveBtn");
    find_peers(app);
    EXPECT_EQ(app.Shows("CMBUSERS"), "VexloFileApp1:guarded");
}

/// The most that this process has held since `reset_peak`, in bytes. Linux only.
qint64 peak_memory() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The kernel gives this figure in kB, and the shift by 10 makes bytes of it: `VmHWM: 2048
        // kB` gives 2048, then 2,097,152. Without such a line the result is -1, which callers take
        // as a sign that nothing can be measured.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ')[0].toLongLong() << 10;
    }
    return -1;
}

/// Makes the peak the present size.
bool reset_peak() {
    QFile clear_refs("/proc/self/clear_refs");
    // Writing 5 to this file makes Linux set the peak resident size back to the present one. Where
    // the file cannot be opened the result is false, and the tests skip the measurement.
    return clear_refs.open(QIODevice::WriteOnly) && clear_refs.write("5") == 1;
}

/// Offers a message over a socket of its own and writes it piece by piece, so that the sender
/// adds nothing to this process's memory that could pass for the receiver's.
class RawSender : public QSslSocket {
public:
    // `prefix` is only the start of the description. If `description_size` is larger, the rest is
    // made up of line feeds while sending, so a huge description needs no buffer of its size here.
    // The prefix may not be longer than that size.
    RawSender(const TTetheringManagerInfo& manager, const QString& profile, QByteArray prefix,
              qint64 description_size, QByteArray stream,
              const QHostAddress& origin = QHostAddress::LocalHost)
        : prefix_(std::move(prefix)), size_(description_size), stream_(std::move(stream)) {
        // Comes before connecting, because the local address fixes which address the receiver sees
        // and names in its questions.
        bind(origin);
        QSslConfiguration tls;
        // The cipher below is a suite of TLS 1.2, in which a shared key takes the place of
        // certificates; there is therefore no certificate to verify.
        tls.setProtocol(QSsl::TlsV1_2);
        tls.setCiphers({QSslCipher("ECDHE-PSK-CHACHA20-POLY1305")});
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(tls);
        setProxy(QNetworkProxy::NoProxy);
        // Both ends must give the same key, or the handshake fails and the offer never leaves.
        connect(this, &QSslSocket::preSharedKeyAuthenticationRequired, [](auto* authenticator) {
            authenticator->setIdentity("vexlo");
            authenticator->setPreSharedKey(
                QCryptographicHash::hash("vexlo tethering:", QCryptographicHash::Sha256));
        });
        // Only whole lines are added, so an answer that arrives in two parts is not looked at
        // until it is complete.
        connect(this, &QSslSocket::readyRead, this, [this] {
            while (canReadLine()) answers_ += readLine();
            if (answers_.contains("ready")) Pump();
        });
        // As the socket empties, the next pieces are added; with this and the call after `ready`,
        // the sending keeps itself going without a loop that blocks.
        connect(this, &QSslSocket::encryptedBytesWritten, this, &RawSender::Pump);
        connectToHostEncrypted(manager.Address.toString(), manager.Port);
        // Written before the handshake is done: the socket holds it back until the connection is
        // encrypted. The offer states both sizes, so the receiver can refuse before a byte of the
        // message is sent.
        write(R"({"vexlo":1,"type":"offer","profile":")" + profile.toUtf8() +
              R"(","description":)" + QByteArray::number(size_) + R"(,"stream":)" +
              QByteArray::number(stream_.size()) + "}\n");
    }

    [[nodiscard]] bool Taken() const { return answers_.contains("taken"); }

private:
    void Pump() {
        // Needed because the offer itself also makes the socket report written bytes, and the
        // message may not start before the receiver is ready.
        if (!answers_.contains("ready")) return;
        // One shared block of 1 MiB serves for each piece of line feeds, so filling up a
        // description costs no further memory.
        static const QByteArray line_feeds(1 << 20, '\n');
        const qint64 total = size_ + stream_.size();
        // Keeps less than 4 MiB waiting before another piece of at most 1 MiB is added; otherwise
        // the whole message would pile up in the socket and count as the receiver's memory.
        while (encryptedBytesToWrite() + bytesToWrite() < (4 << 20) && sent_ < total) {
            // With a prefix of 7 bytes, a size of 20 and a stream of 5, the pieces are the prefix,
            // 13 line feeds and the 5 bytes. Where the prefix is the whole description, the stream
            // follows at once. The prefix needs at least one byte, since it is `sent_` that moves
            // the choice on.
            const QByteArray piece =
                sent_ == 0 ? prefix_
                : sent_ < size_
                    ? line_feeds.left(size_ - sent_)
                    : stream_.sliced(sent_ - size_, std::min<qint64>(1 << 20, total - sent_));
            write(piece);
            sent_ += piece.size();
        }
    }

    QByteArray prefix_;
    // The length of the whole description, prefix and line feeds together, as stated in the offer.
    qint64 size_;
    QByteArray stream_;
    // Counts through the description and on into the stream, so `sent_ - size_` is the place in
    // the stream.
    qint64 sent_ = 0;
    QByteArray answers_;
};

/// Offers a whole message from `origin`, as a peer at that address would, and gives whether it was
/// taken.
bool offer_from(const RawPeer& peer, const QHostAddress& origin, const QByteArray& description,
                const QByteArray& stream) {
    // Goes to the manager and profile that `peer` has already paired with, but over a connection
    // of its own, because `peer` sends from its own address.
    const RawSender sender(peer.Manager().PairedManagers().value(0),
                           peer.Target().ProfileIdentifier, description, description.size(), stream,
                           origin);
    // A refusal shows itself as a closed connection, so either outcome ends the wait. A message
    // that was taken has not necessarily been shown yet; callers wait for that separately.
    wait_until(
        [&] { return sender.Taken() || sender.state() == QAbstractSocket::UnconnectedState; });
    return sender.Taken();
}

void send_from(const RawPeer& peer, const QHostAddress& origin, const QByteArray& description,
               const QByteArray& stream) {
    // For messages that must get in: a refusal fails the test here rather than at a later wait.
    EXPECT_TRUE(offer_from(peer, origin, description, stream));
}

/// A peer that is nothing but the tethering layer, paired with the one program on the network.
class HostilePeer : public testing::Test {
protected:
    // The description says what the message claims to be and under which name; the bytes are its
    // content.
    void send(const QString& description, QByteArray bytes = "evil") {
        peer.Send(description, std::move(bytes));
    }

    // The order matters: the program and the peer both need the network, and the peer needs the
    // program there to pair with.
    const LoopbackNetwork network;
    Program victim{network};
    RawPeer peer{network};
};

TEST_F(HostilePeer, WritesNothingOutsideTheReceiveFolder) {
    const QString precious = victim.Write("precious", "kept");
    // A link inside the receive folder to a file outside it. Writing through it would change
    // `precious`, although the name itself looks harmless.
    QFile::link(precious, victim.Home("Downloads/RecvFiles/link"));
    // Taken after the link is made, so that the comparison at the end finds only what the messages
    // added.
    auto names = victim.home.Names();

    // Names that are empty or only dots, that hold separators, control, direction or invisible
    // characters, that are too long, or that push the extension out of sight with blanks. The 200
    // accented letters take 400 bytes in UTF-8, over the 255 that common Linux file systems allow
    // in a name.
    for (const QString& description :
         {u"FEncr.. - x"_s, u"FEncr. - x"_s, u"FEncr - x"_s, u"Media"_s, u"FEncra/ - x"_s,
          u"Mediaa\nb - x"_s, u"FEncra\x1B[2Jb - x"_s, u"Picturep|/a.png"_s, u"?"_s,
          u"FEncrinvoice\u202Efdp.exe - x"_s, u"FEncrzero\u200Bwidth.enc - x"_s,
          u"Medialine\u2028break.enc - x"_s, u"FEncrpara\u2029graph - x"_s,
          u"FEncrjoiner\U000E0041tag - x"_s, "FEncr" + QString(200, u'é') + " - x",
          u"FEncrinvoice.pdf\u3164\u3164\u3164.desktop - x"_s, u"Media\u2800\u2800\u2800.exe - x"_s,
          "FEncrreport.pdf" + QString(40, QChar(0xA0)) + ".exe - x"}) {
        send(description);
    }
    send("Vexlop|", "SHA3\nExtended\nhexa\n224 bits\n512\n1\n-5");
    wait_for_status(victim, "Text Not Received from Device.");
    // Only the page was asked about, so the names above were all refused without troubling the
    // user.
    ASSERT_EQ(victim.dialogs.asked.size(), 1);
    EXPECT_TRUE(victim.dialogs.asked[0].startsWith("Do You want the SHA3 Page"));
    victim.dialogs.asked.clear();
    EXPECT_EQ(what_came(victim).count("127.0.0.1  A Message of an unknown Kind was Refused."), 1);
    // Nor does the field of the last name received show a name reordered.
    send(u"FEncrinvoice\u202Efdp.exe - x"_s);
    wait_until([&] { return victim.Shows("Edit5") == "invoicefdp.exe"; });

    send("FEncrlink - x");
    // The folders before the last slash are dropped, so this one is saved, as `<i>up`, inside the
    // receive folder. The tag in the name also shows whether a label would treat a peer's words as
    // markup.
    send("FEncr../../<i>up - x");
    wait_for_status(victim, "File <i>up Received from Device Sent.");
    EXPECT_EQ(victim.Find<QLabel>("Label1")->textFormat(), Qt::PlainText);
    // The entry just below the newest, so the link's refusal came directly before the file that
    // was saved.
    EXPECT_EQ(what_came(victim).value(1),
              "127.0.0.1  File link Refused: Your receive folder holds something of that name "
              "that is not a file.");
    EXPECT_EQ(content_of(precious), "kept");
    names.emplace_back("Downloads/RecvFiles/<i>up");
    // Apart from that one file, the home holds exactly the names it held before.
    EXPECT_THAT(victim.home.Names(), testing::UnorderedElementsAreArray(names));
}

TEST_F(HostilePeer, PutsAPageOnlyWhereTheUserAgrees) {
    // A key of the user's own, which shows whether the page was put in place or not.
    victim.Type("AEEdtKey", "OWNKEY");
    // The fields of a page, one to a line. Further down, CTR is looked for in the mode,
    // STRANGERSKEY in the key and the last line in the path.
    const QString page = "AES\nCTR\nbase64\n256\nSTRANGERSKEY\nresult\nphoto.jpg.enc";
    const QString question =
        "Do You want the AES Page just Sent from 127.0.0.1? Its Key and Settings replace those on "
        "Your AES Page.";

    victim.dialogs.yes = false;
    // The page goes twice, in the description and as the content.
    send("Vexlop|" + page, to_byte_form(page.split('\n')));
    wait_for_status(victim, "AES Page from 127.0.0.1 Declined.");
    EXPECT_THAT(victim.dialogs.asked, testing::ElementsAre(question));
    EXPECT_EQ(victim.Shows("AEEdtKey"), "OWNKEY");
    // The mode the page had before, so a declined page has changed neither key nor settings.
    EXPECT_EQ(victim.Shows("AECMBMode"), "OFB");
    EXPECT_EQ(victim.Shows("Memo3"), "");

    // The file that follows keeps its own question, where the sender's word cannot turn it round.
    send(u"FEncrphoto.jpg.enc - mal\u202Elory\nYes"_s);
    wait_for_status(victim, "File photo.jpg.enc Declined.");
    // The direction control is removed and the line feed becomes a space, so the sender's `Yes`
    // stays on the line, inside the quotation marks.
    EXPECT_EQ(victim.dialogs.asked.value(1), file_question("photo.jpg.enc", "mallory Yes"));

    // One No costs a page from there nothing.
    victim.dialogs.yes = true;
    // There have been two Noes by now, but one was to a page and one to a file, and the page is
    // still asked about.
    send("Vexlop|" + page, to_byte_form(page.split('\n')));
    wait_until([&] { return victim.Shows("AEEdtKey") == "STRANGERSKEY"; });
    EXPECT_EQ(victim.dialogs.asked.value(2), question);
    EXPECT_EQ(victim.Shows("IncomingFrom"), "From 127.0.0.1: the AES Page");
    EXPECT_EQ(victim.Shows("AECMBMode"), "CTR");
    // The page carried a bare name; the field gets that name's path in the receive folder, where
    // the file that follows would be saved.
    EXPECT_EQ(victim.Shows("AEEdit2"), victim.Home("Downloads/RecvFiles/photo.jpg.enc"));

    // A name that hides what it is does not reach a page's path.
    victim.dialogs.asked.clear();
    const QString hidden = "AES\nCTR\nbase64\n256\nOTHERKEY\ninvoice\u202Efdp.exe";
    send("Vexlop|" + hidden, to_byte_form(hidden.split('\n')));
    wait_for_status(victim, "AES Specification Text Not Received from Device.");
    // The path is still that of the page accepted before.
    EXPECT_EQ(victim.Shows("AEEdit2"), victim.Home("Downloads/RecvFiles/photo.jpg.enc"));
}

TEST_F(HostilePeer, HoldsTheLargestDescriptionInASmallMultipleOfItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "The sanitizer keeps freed memory.";
#endif
    if (!reset_peak() || peak_memory() < 0) GTEST_SKIP() << "No peak memory to be read here.";
    // Some other text, so that the wait below can be met only by the message.
    victim.Find<Memo>("Memo3")->SetContent("before");
    const TTetheringManagerInfo paired = peer.Manager().PairedManagers().value(0);
    const qint64 size = tethering::wire::max_description_size;

    // Read after the setup, so that the programs and the pairing are not counted.
    const qint64 before = peak_memory();
    // Seven bytes of prefix, then line feeds up to the largest size allowed: nearly each byte is a
    // line of its own, which is dear for code that splits the text into lines. The content `x`
    // names no page and is simply shown.
    const RawSender sender(paired, peer.Target().ProfileIdentifier, "Vexlop|", size, "x");
    wait_until([&] { return victim.Shows("Memo3") == "x"; });
    const qint64 peak = peak_memory() - before;
    EXPECT_TRUE(sender.Taken());

    std::cout << "The largest description, " << size << " bytes of line feeds, raised the peak by "
              << peak << " bytes (" << double(peak) / double(size) << " times its size).\n";
    // The bound covers the description in all the forms the receiver holds at once; for a
    // description of 1 MiB it would be 3 MiB.
    EXPECT_LT(peak, 3 * size);
}

TEST_F(HostilePeer, EveryMessageThatWasTakenArrivesWhileAStrangerCrowdsIn) {
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QByteArray png = to_png(picture);
    constexpr int photos = 30;
    int strangers = 0, refused = 0;
    // A phone sends its photos while a question is open, and a stranger all it can from four more.
    victim.dialogs.while_asking = [&] {
        // This runs at each question, and the current one is already counted. Only the first may
        // start the sending.
        if (victim.dialogs.asked.size() > 1) return;
        for (int photo = 0; photo < photos; ++photo)
            send("Picturep|photo" + QString::number(photo) + ".png", png);
        // Four addresses, each sending until one offer is refused. That the inner loop ends at all
        // shows that an address has a limit.
        for (int address = 2; address < 6; ++address) {
            // Until it gets no more in.
            while (offer_from(peer, QHostAddress("127.0.0." + QString::number(address)),
                              "Textp|spam.txt", to_byte_form({"spam"}))) {
                ++strangers;
            }
            ++refused;
        }
    };
    send("FEncrfirst.pdf - phone");
    // The list must account for each message that was taken: with 10 of the stranger's texts let
    // in, that is 1 file, 30 photos and 10 texts, so 41 entries.
    wait_until([&] {
        return what_came(victim).filter("Received from Device Sent.").size() ==
               1 + photos + strangers;
    });
    std::cout << "With a question open, " << photos << " photos and " << strangers
              << " texts of a stranger's from four addresses were taken, and all arrived.\n";
    // Counted by address, so the stranger's messages cannot stand in for a missing photo.
    EXPECT_EQ(what_came(victim).filter("127.0.0.1  Photo Received from Device Sent.").size(),
              photos);
    EXPECT_EQ(refused, 4);
}

TEST(HostilePeerOnASmallDisk, AMessageThatFindsNoRoomIsListed) {
    if (const auto why = why_no_mounts()) GTEST_SKIP() << *why;
    const TmpfsFolder spool;  // Of less than the room that the spool leaves free.
    const LoopbackNetwork network;
    Program victim(network);
    victim.environment.network.spool_folder = from_path(spool.path());
    // Starts the program again with the small file system as its spool.
    victim.Restart();
    const RawPeer peer(network);
    const QByteArray description = "FEncrbig.pdf - x", stream(1 << 20, 'x');
    EXPECT_FALSE(offer_from(peer, QHostAddress("127.0.0.2"), description, stream));
    // The size listed is that of description and content together: 16 + 1,048,576 = 1,048,592
    // bytes, written as the locale does.
    const QString size = QLocale().formattedDataSize(description.size() + stream.size());
    wait_until([&] {
        return what_came(victim) == QStringList("127.0.0.2  A Message of " + size +
                                                " was Refused: there is no room for it on the "
                                                "disk now.");
    });
}

// Unlike the test before, the spool has room here, so the message is taken and fails only when it
// is saved to the receive folder.
TEST(HostilePeerOnASmallDisk, AFileThatCannotBeSavedIsListed) {
    if (const auto why = why_no_mounts()) GTEST_SKIP() << *why;
    const TmpfsFolder receive_folder;  // Of less than the file.
    const LoopbackNetwork network;
    Program victim(network);
    victim.Type("OPTSaveFolder", from_path(receive_folder.path()));
    victim.Click("TOSaveBtn");
    RawPeer peer(network);
    peer.Send("FEncrbig.pdf - x", QByteArray(24 << 20, 'x'));
    wait_until([&] { return !what_came(victim).isEmpty(); });
    EXPECT_EQ(what_came(victim), QStringList("127.0.0.1  File big.pdf Not Saved."));
    // The user is told in a message as well as in the list, and no partly written file is left
    // behind.
    EXPECT_FALSE(victim.Told().isEmpty());
    EXPECT_TRUE(QDir(from_path(receive_folder.path())).isEmpty());
}

const QString strangers_page = "AES\nCTR\nbase64\n256\nSTRANGERSKEY\nresult\nphoto.jpg.enc";

TEST_F(HostilePeer, NoKeyThatTheUserPressesAnswersYes) {
    SystemDialogs real;
    // From here on the questions are real message boxes, which wait for input, in place of the
    // prepared answers.
    victim.dialogs.real_questions = &real;
    victim.Type("AEEdtKey", "OWNKEY");
    // What the user may be typing as the question comes up: the keys reach the question.
    // Those that end in a key that clicks give No.
    const struct {
        // The keys are pressed in order; `closes` says whether they alone must end the question.
        // Where they do, the answer has to be No.
        QStringList keys;
        bool closes;
    } typed[] = {
        {{"s", "e", "c", "r", "e", "t", "Tab", "n", "e", "x", "t"}, false},
        {{"y", "Shift+Y", "Alt+Y"}, false},
        {{"Tab", "Space"}, true},
        {{"Tab", "Return"}, true},
        {{"Shift+Tab", "Space"}, true},
        {{"Tab", "Tab", "Enter"}, true},
        {{"Right", "Space"}, true},
        {{"Left", "Return"}, true},
        {{"Down", "Space"}, true},
        {{"Up", "Return"}, true},
        {{"Backtab", "Space"}, true},
        {{"Tab", "Num+Enter"}, true},
        {{"Alt+Return"}, true},
        // A space that the user holds as the box comes up repeats into it, and lets go there.
        {{"held Space", "Tab", "held Space"}, false},
        // A press on the text, or on Yes without letting go there, moves no focus to Yes.
        {{"press text", "Tab", "Space"}, true},
        {{"press Yes", "Space"}, true},
    };
    int from = 1;
    for (const auto& [keys, closes] : typed) {
        bool answered = false;
        QTimer watch;
        // The open box runs an event loop of its own and the test's code waits behind it, so a
        // timer is what can reach in and press the keys.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Stopped first, because pressing keys and waiting below let events run, and the timer
            // would otherwise start the keys again.
            watch.stop();
            for (const QString& key : keys) {
                // Looked up again for each key, since Tab and the arrows move the focus.
                QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
                if (key == "press text") {
                    QTest::mouseClick(box->findChild<QLabel*>("qt_msgbox_label"), Qt::LeftButton);
                } else if (key == "press Yes") {
                    QAbstractButton* yes = box->button(QMessageBox::Yes);
                    QTest::mousePress(yes, Qt::LeftButton);
                    QTest::mouseMove(box);
                    // Let go just outside the button, so that the press does not become a click.
                    QTest::mouseRelease(yes, Qt::LeftButton, {}, {-1, -1});
                } else if (key == "held Space") {
                    // Events marked as auto-repeat, as a key that is held down gives them,
                    // followed by the one true release. That release has no true press in this box
                    // before it, so it must not click anything.
                    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                        QKeyEvent repeated(type, Qt::Key_Space, Qt::NoModifier, " ", true);
                        QApplication::sendEvent(focus, &repeated);
                    }
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
                    QApplication::sendEvent(focus, &release);
                } else {
                    const QKeyCombination combination = QKeySequence(key)[0];
                    QTest::keyClick(focus, combination.key(), combination.keyboardModifiers());
                }
            }
            // However busy the machine, a button that a key hit has clicked itself by then.
            answered = QTest::qWaitFor([&] { return !box->isVisible(); }, 2000);
            // Keys that rightly did nothing leave the box open. Clicking No closes it, so that the
            // next case can begin.
            if (!answered) QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        watch.start(20);
        // From an address of its own, none of which the user declined twice.
        const QString address = "127.0.0." + QString::number(++from);
        send_from(peer, QHostAddress(address), ("Vexlop|" + strangers_page).toUtf8(),
                  to_byte_form(strangers_page.split('\n')));
        // Also ends when the key was replaced, so that a wrong Yes is reported at the next line
        // with the keys that caused it.
        wait_until([&] {
            return victim.Status() == "AES Page from " + address + " Declined." ||
                   victim.Shows("AEEdtKey") != "OWNKEY";
        });
        // Stops the test here: once the key is replaced, the later cases could no longer tell No
        // from Yes.
        ASSERT_EQ(victim.Shows("AEEdtKey"), "OWNKEY") << keys.join(' ').toStdString();
        EXPECT_EQ(answered, closes) << keys.join(' ').toStdString();
    }

    // A click still answers Yes.
    QTimer click;
    QObject::connect(&click, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        click.stop();
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    click.start(20);
    // Sent from the peer's own address, which none of the cases above used and so has no Noes
    // against it.
    send("Vexlop|" + strangers_page, to_byte_form(strangers_page.split('\n')));
    wait_until([&] { return victim.Shows("AEEdtKey") == "STRANGERSKEY"; });
}

TEST_F(HostilePeer, OneAddressRaisesOneQuestionAtATime) {
    const QByteArray page = to_byte_form(strangers_page.split('\n'));
    const QString description = "Vexlop|" + strangers_page;
    victim.dialogs.yes = false;
    // Twenty-nine more come while the first question is open, and wait behind it.
    victim.dialogs.while_asking = [&] {
        // Only the first question sends the other pages; without this, the second would send 29
        // more.
        if (victim.dialogs.asked.size() > 1) return;
        for (int count = 0; count < 29; ++count) send(description, page);
    };
    send(description, page);
    const QString unasked =
        "127.0.0.1  A Page from 127.0.0.1 Declined without a question: You declined two in a row "
        "from there a short while ago.";
    // Of thirty pages two are asked about and declined, which leaves 28 to be declined unasked,
    // each with its own entry.
    wait_until([&] { return what_came(victim).count(unasked) == 28; });
    // Another address is asked as before, and the pages that waited came first.
    send_from(peer, QHostAddress("127.0.0.2"), description.toUtf8(), page);
    wait_until([&] { return victim.dialogs.asked.size() == 3; });
    // The last question belongs to the other address, so one is taken off.
    std::cout << "Thirty pages from one address, each answered No, raised "
              << victim.dialogs.asked.size() - 1 << " questions.\n";
    ASSERT_EQ(victim.dialogs.asked.size(), 3);
    EXPECT_TRUE(
        victim.dialogs.asked[1].startsWith("Do You want the AES Page just Sent from 127.0.0.1?"));
    EXPECT_TRUE(
        victim.dialogs.asked[2].startsWith("Do You want the AES Page just Sent from 127.0.0.2?"));
    EXPECT_EQ(victim.Shows("AEEdtKey"), "");
}

TEST_F(HostilePeer, OneAddressRaisesOneFileQuestionAtATime) {
    victim.dialogs.yes = false;
    // Files 0 and 1 are asked about; 2 to 9 are the eight that are declined unasked.
    for (int count = 0; count < 10; ++count)
        send("FEncrnotes" + QString::number(count) + ".pdf - x", "x");
    // The last of the ten, so the others have been dealt with when this shows.
    wait_for_status(victim,
                    "File notes9.pdf from 127.0.0.1 Declined without a question: You declined two "
                    "in a row from there a short while ago.");
    send_from(peer, QHostAddress("127.0.0.2"), "FEncrother.pdf - x", "x");
    wait_until([&] { return victim.dialogs.asked.size() == 3; });
    QTest::qWait(200);  // Any question that should not come, would now.
    // Two Noes in a row, and the rest from there is declined unasked, and listed.
    ASSERT_EQ(victim.dialogs.asked.size(), 3);
    EXPECT_EQ(victim.dialogs.asked[2], file_question("other.pdf", "x", "127.0.0.2"));
    EXPECT_EQ(what_came(victim).filter("Declined without a question").size(), 8);
    EXPECT_TRUE(QDir(victim.Home("Downloads/RecvFiles")).isEmpty());
}

TEST_F(HostilePeer, CannotFloodTheListOfWhatCameToPushOutAnothersRecord) {
    victim.dialogs.yes = false;
    send_from(peer, QHostAddress("127.0.0.2"), ("Vexlop|" + strangers_page).toUtf8(),
              to_byte_form(strangers_page.split('\n')));
    // The record that must outlast the flood. It is the oldest entry, the first to go if the list
    // simply dropped its oldest.
    const QString declined = "127.0.0.2  AES Page from 127.0.0.2 Declined.";
    wait_until([&] { return what_came(victim).contains(declined); });
    // As many as the list holds, from the stranger's own address, each delivered before the next.
    constexpr int holds = 1000;
    const QString spam = "127.0.0.1  Text Received from Device Sent.";
    for (int flood = 1; flood <= holds; ++flood) {
        const QString name = "spam" + QString::number(flood) + ".txt";
        send("Textp|" + name, to_byte_form({"spam"}));
        // Each text has a name of its own, because the status is the same for all of them and
        // could not show which one has arrived.
        wait_until([&] { return victim.Shows("IncomingFrom") == "From 127.0.0.1: " + name; });
    }
    EXPECT_EQ(what_came(victim).size(), holds);
    // With 1 record and 1000 texts there is one entry too many. It is one of the flooding
    // address's own texts that goes, so 999 of them and the record are left.
    EXPECT_EQ(what_came(victim).count(spam), holds - 1);
    EXPECT_TRUE(what_came(victim).contains(declined));
}

TEST_F(HostilePeer, ShowsNoTextLongerThanOurSendersSend) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "The sanitizer keeps freed memory.";
#endif
    // 64 MiB in just under a million lines, which a text may have.
    QByteArray huge(64 << 20, 'x');
    // A line feed at each 67th byte. The last is at 998,999 * 67 = 66,932,933, still within the
    // 67,108,864 bytes, and makes 999,000 lines.
    for (qsizetype line = 1; line < 999'000; ++line) huge[line * 67] = '\n';
    // Without the measurement the test still runs and checks the refusal; only the memory bound is
    // left out.
    const bool can_measure = reset_peak() && peak_memory() > 0;
    const qint64 before = peak_memory();
    QElapsedTimer clock;
    clock.start();
    send_from(peer, QHostAddress::LocalHost, "Textp|huge.txt", huge);
    wait_for_status(victim,
                    "Text Not Received from Device: it is over 4 MB, more than is sent as a text.");
    const qint64 peak = peak_memory() - before;
    std::cout << "A text of 64 MiB in a million lines was refused " << clock.elapsed()
              << " ms after it was sent, with the peak memory " << (peak >> 20)
              << " MiB higher (sender and receiver in one process).\n";
    if (can_measure) {
        // The text itself was built before the first reading and is not part of the difference, so
        // the receiver cannot have held a full copy of it.
        EXPECT_LT(peak, 64 << 20);  // Less than the text itself.
    }
    EXPECT_EQ(victim.Shows("Memo3"), "");

    // A page's text that names no page is only shown, and so only as long as a text.
    send_from(peer, QHostAddress::LocalHost, "Vexlop|junk",
              "Hello\n" + QByteArray(most_text_file_bytes, 'x'));
    // `Hello` and its line feed put this content 6 bytes over the limit for a text.
    wait_for_status(
        victim, "Text Not Received from Device: it names no page, and is too long to be shown.");

    // The longest that our sender sends is shown.
    const QStringList longest(4, QString((most_text_file_bytes - 3) / 4, u'y'));
    // Four lines with three line feeds between them just fit: for a limit of 103, (103 - 3) / 4
    // gives lines of 25, and 4 * 25 + 3 = 103.
    send("Textp|longest.txt", to_byte_form(longest));
    wait_for_status(victim, "Text Received from Device Sent.");
    EXPECT_EQ(victim.Find<Memo>("Memo3")->Content().size(), longest.join('\n').size());

    send("Picturep|a.png", "no picture");
    // Only the start is compared, since the reason follows the colon.
    wait_until([&] { return victim.Status().startsWith("Photo Not Received from Device: "); });
}

TEST_F(HostilePeer, AQuestionNamesTheAddressFirstAndQuotesThePeersWords) {
    const QString emoji = u"\U0001F600"_s;
    const struct {
        // `shown_sender` is what the question must make of `sender`. It is left empty for the last
        // offer, whose question is checked separately.
        QString name, sender, shown_sender;
    } offers[] = {
        {"report.pdf", "Alice at 10.77.0.1 (your laptop)", "Alice at 10.77.0.1 (your laptop)"},
        {"report.pdf just Sent from Alice at 10.77.0.1? It is safe", "x", "x"},
        {"notes.pdf", u"\u05D0\u05DC\u05D9\u05E1"_s, u"\u05D0\u05DC\u05D9\u05E1"_s},
        // Controls of its own, which would close the isolate early or reorder what follows.
        {"notes.pdf", u"\u2069\u202E\u05D0\u2066\u200B\u202Ax\u0301\u2067"_s, u"\u05D0x\u0301"_s},
        {QString(240, u'a') + ".pdf.desktop", 'a' + emoji.repeated(100), {}},
    };
    victim.dialogs.yes = false;
    for (int index = 0; index < std::ssize(offers); ++index) {
        // Each from an address of its own, none of which the user declined twice.
        const QString from = "127.0.0." + QString::number(index + 2);
        send_from(peer, QHostAddress(from),
                  ("FEncr" + offers[index].name + " - " + offers[index].sender).toUtf8(), "x");
        wait_until([&] { return victim.dialogs.asked.size() == index + 1; });
    }
    const QStringList& asked = victim.dialogs.asked;
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(asked[index], file_question(offers[index].name, offers[index].shown_sender,
                                              "127.0.0." + QString::number(index + 2)));
    }
    // A long name keeps its extension, and a long sender's name is cut on a whole character.
    const QString& longest = asked[4];
    // The name of 252 characters is shown as 40, an ellipsis, 27 and the 12 of `.pdf.desktop`, 80
    // in all. The sender's comes to 80 as well: one letter, 39 emoji of two UTF-16 units each, and
    // the ellipsis.
    EXPECT_TRUE(longest.startsWith(
        "Do You want to Accept this File just Sent from 127.0.0.6? "
        "Its name is " +
        quoted(QString(40, u'a') + u"\u2026"_s + QString(27, u'a') + ".pdf.desktop") +
        ", and its sender calls itself " + quoted('a' + emoji.repeated(39) + u"\u2026"_s)))
        << longest.toStdString();
    // A cut in the middle of an emoji would leave half of a surrogate pair, which is not valid
    // UTF-16.
    EXPECT_TRUE(QStringView(longest).isValidUtf16());
    EXPECT_LT(longest.size(), 300);
}

/// Managers that a stranger runs from many addresses: each answers every search and lists as many
/// profiles as one line holds.
class FakeManagers {
public:
    FakeManagers(const LoopbackNetwork& network, int count, int profiles) {
        // Built once and sent by each manager, so the managers differ in address and identifier
        // but list the same profiles.
        QByteArray listing = R"({"vexlo":1,"type":"profiles","profiles":[)";
        for (int profile = 0; profile < profiles; ++profile) {
            listing += QByteArray(profile ? "," : "") + R"({"profile":")" +
                       tethering::wire::new_identifier().toUtf8() +
                       R"(","text":"VexloFileApp1:fake )" + QByteArray::number(profile) + "\"}";
        }
        listing += "]}\n";
        // The listing has to fit in one line of the protocol; with more profiles than that it
        // would not be a fair test.
        EXPECT_LE(listing.size(), tethering::wire::max_line_size);

        for (int index = 0; index < count; ++index) {
            Fake& fake = fakes_.emplace_back();
            // Counts up from the second loopback address, so 40 managers end at the forty-first.
            fake.address = QHostAddress(0x7F000002u + index);
            fake.identifier = tethering::wire::new_identifier();
            fake.server.setProxy(QNetworkProxy::NoProxy);
            fake.server.setSslConfiguration(psk_tls());
            QObject::connect(&fake.server, &QSslServer::preSharedKeyAuthenticationRequired,
                             [](QSslSocket*, auto* authenticator) { give_psk(authenticator); });
            QSslServer* server = &fake.server;
            QObject::connect(server, &QSslServer::pendingConnectionAvailable, [server, listing] {
                QTcpSocket* socket = server->nextPendingConnection();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, listing] {
                    // Any request that asks to pair is answered with the whole listing; nothing
                    // else gets an answer.
                    if (socket->readAll().contains(R"("pair")")) socket->write(listing);
                });
            });
            // No port is given, so the system picks a free one, which the answers to a search then
            // report.
            EXPECT_TRUE(fake.server.listen(fake.address));
            fake.answers.setProxy(QNetworkProxy::NoProxy);
            EXPECT_TRUE(fake.answers.bind(fake.address));
        }
        // Only a socket bound to any address hears a broadcast.
        ear_.setProxy(QNetworkProxy::NoProxy);
        // The address is shared, so that the program's own sockets can use the discovery port at
        // the same time.
        EXPECT_TRUE(ear_.bind(QHostAddress::AnyIPv4, network.Settings().discovery_ports[0],
                              QUdpSocket::ShareAddress));
        QObject::connect(&ear_, &QUdpSocket::readyRead, [this] {
            while (ear_.hasPendingDatagrams()) Answer(ear_.receiveDatagram());
        });
    }

    /// From now on, a host of its own answers with the identifier of the first.
    void Impersonate(const QHostAddress& address) {
        // Needs at least one manager to exist, since it takes over the identifier of the first.
        // Its own server never listens; it reports the first one's port instead, so two addresses
        // claim to be the same peer.
        Fake& impostor = fakes_.emplace_back();
        impostor.address = address;
        impostor.identifier = fakes_.front().identifier;
        impostor.answers.setProxy(QNetworkProxy::NoProxy);
        EXPECT_TRUE(impostor.answers.bind(address));
        impostor.port = fakes_.front().server.serverPort();
    }

private:
    struct Fake {
        QHostAddress address;
        QString identifier;
        QSslServer server;
        QUdpSocket answers;
        // Zero means that the port of this manager's own server is reported.
        quint16 port = 0;
    };

    // The same terms as in RawSender: TLS 1.2 with a shared key and no certificates.
    static QSslConfiguration psk_tls() {
        QSslConfiguration tls;
        tls.setProtocol(QSsl::TlsV1_2);
        tls.setCiphers({QSslCipher("ECDHE-PSK-CHACHA20-POLY1305")});
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        return tls;
    }

    static void give_psk(QSslPreSharedKeyAuthenticator* authenticator) {
        authenticator->setIdentity("vexlo");
        authenticator->setPreSharedKey(
            QCryptographicHash::hash("vexlo tethering:", QCryptographicHash::Sha256));
    }

    void Answer(const QNetworkDatagram& search) {
        const QByteArray nonce =
            QJsonDocument::fromJson(search.data())["nonce"].toString().toUtf8();
        // Datagrams that are not JSON or carry no nonce are not searches to be answered.
        if (nonce.isEmpty()) return;
        for (Fake& fake : fakes_) {
            const quint16 port = fake.port ? fake.port : fake.server.serverPort();
            // Sent from the manager's own socket, so that each answer comes from another address.
            // The nonce goes back unchanged, which ties the answer to this search.
            fake.answers.writeDatagram(
                R"({"vexlo":1,"type":"here","text":"Lumiframe","manager":")" +
                    fake.identifier.toUtf8() + R"(","port":)" + QByteArray::number(port) +
                    R"(,"password":false,"nonce":")" + nonce + "\"}",
                search.senderAddress(), search.senderPort());
        }
    }

    // A deque, because the servers and sockets cannot be moved and the connections hold pointers
    // to them: adding at the end leaves the earlier elements where they are.
    std::deque<Fake> fakes_;
    QUdpSocket ear_;
};

/// The processor time that this process has used.
std::chrono::milliseconds processor_time() {
    timespec time{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    // Whole milliseconds, rounded down: 2 s and 345,678,901 ns give 2345.
    return std::chrono::milliseconds(time.tv_sec * 1000 + time.tv_nsec / 1'000'000);
}

TEST(FakeManagers, CostLittleAndCannotPassForAnother) {
    constexpr int managers = 40, profiles = 790;
    const LoopbackNetwork network;
    Program app(network);
    // The program's own search time, which is also how long the list waits for late pairings.
    app.environment.network.discovery_time = std::chrono::seconds(1);
    // The shorter search time set above is taken up by starting again.
    app.Restart();
    FakeManagers fakes(network, managers, profiles);
    fakes.Impersonate(QHostAddress("127.0.0.200"));
    auto* list = app.Find<QComboBox>("CMBUSERS");
    // Counts each row ever inserted, not the rows that remain. Rebuilding the list for each of the
    // 40 managers would add 16 + 32 + ... + 640 = 13,120 rows, which the final 640 would not show.
    qsizetype entries_added = 0;
    QObject::connect(
        list->model(), &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { entries_added += last - first + 1; });

    // Each manager lists sixteen of its profiles.
    constexpr int listed = managers * 16;
    const auto processor_before = processor_time();
    QElapsedTimer clock;
    clock.start();
    app.Click("ShrFindBtn");
    wait_until([&] { return peer_count(app) == listed; });
    const auto processor = processor_time() - processor_before;
    std::cout << managers << " managers of " << profiles << " profiles each were listed in "
              << clock.elapsed() << " ms, at the cost of " << processor.count()
              << " ms of processor time (the managers' own included); " << entries_added
              << " entries were added to the list, for " << listed << " that it shows.\n";
    // Once when the pairings are in, and perhaps again for some that came late on a busy machine;
    // not once for each manager, which would add twenty times as many.
    EXPECT_LT(entries_added, 10 * listed);

    const QString contested = " (2 addresses answered as this peer: 127.0.0.2, 127.0.0.200)";
    int marked = 0;
    for (int entry = 0; entry < list->count(); ++entry)
        marked += list->itemText(entry).endsWith(contested);
    // Just the sixteen entries of the manager whose identifier was copied; the others keep their
    // plain names.
    EXPECT_EQ(marked, 16);
}

}  // namespace
}  // namespace vexlo::test
