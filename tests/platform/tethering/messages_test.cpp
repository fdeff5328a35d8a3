/*
 * Sends messages from one node to another and checks what arrives, in what order, and what the
 * sender learns when something goes wrong. Each test starts with a fresh alice joined to bob and
 * sends through `Send`, or through `profile.SendStream` when it needs a stream it can control.
 * Sending returns before the receiver's handler has run, so tests wait with `eventually` until
 * `received` or a log fills. Several failure tests end with `ExpectBobGotNothing`, which uses one
 * more message as a marker.
 */
#include <QBuffer>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include "tests/platform/tethering/Node.h"
#include "tests/support/FullDisk.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int megabyte = 1 << 20;

/// A stream that calls `before_read` ahead of each read, which fails if that gives false.
class WatchedStream : public QBuffer {
public:
    WatchedStream(int size, std::function<bool(QBuffer&)> before_read)
        : before_read_(std::move(before_read)) {
        // The data has to be set before opening, because `QBuffer::setData` does nothing on an
        // open buffer.
        setData(QByteArray(size, 'x'));
        open(ReadOnly);
    }

private:
    // The hook gets the stream itself, so it can look at `pos()` or resize `buffer()` just before
    // the bytes are copied. Returning -1 is how a QIODevice reports an error, and the string set
    // here is the text the sender is expected to pass on.
    qint64 readData(char* data, qint64 size) override {
        if (before_read_(*this)) return QBuffer::readData(data, size);
        setErrorString("Input/output error");
        return -1;
    }

    std::function<bool(QBuffer&)> before_read_;
};

class Messages : public testing::Test {
protected:
    Messages() { alice.Join(bob); }

    /// Sends a last message, to show that the way is still open and nothing else is on it.
    void ExpectBobGotNothing() {
        EXPECT_TRUE(alice.Send("last"));
        // Messages arrive in the order they were sent, so one that had slipped through would stand
        // before "last" in `Hints()`.
        ASSERT_TRUE(eventually([&] { return !bob.received.isEmpty(); }));
        EXPECT_THAT(bob.Hints(), ElementsAre("last"));
    }

    // Must stay ahead of the nodes: they are built from its settings, and members are destroyed in
    // reverse, so it outlives both.
    LoopbackNetwork network;
    Node alice{network.Settings(), "alice"};
    Node bob{network.Settings(), "bob"};
};

TEST_F(Messages, ArriveExactlyAtEverySize) {
    const QString long_text = QString("clé 🔑|\n").repeated(200'000);
    // The sizes cover nothing, one byte, both sides of 128 KiB and several megabytes. The explicit
    // length 6 keeps the text after the NUL, where a plain C string would end. One repeat of the
    // long text is 11 bytes in UTF-8, so that description takes 2,200,000 bytes and outweighs its
    // data.
    const std::pair<QString, int> cases[] = {{"", 0},
                                             {"only a description", 0},
                                             {"", 1},
                                             {"a", 128 << 10},
                                             {"b", (128 << 10) + 1},
                                             {QString::fromUtf8("nul\0\r\n", 6), 5 * megabyte + 3},
                                             {long_text, 7},
                                             {long_text, megabyte - 1}};
    for (const auto& [description, size] : cases) {
        SCOPED_TRACE(size);
        QByteArray bytes = to_byte_array(seeded_bytes(size));
        QBuffer stream(&bytes);
        stream.open(QBuffer::ReadOnly);
        // Leaves the stream in the middle, yet all bytes are expected at the other end: sending
        // starts from the beginning, whatever the position.
        stream.seek(size / 2);

        ASSERT_TRUE(alice.profile.SendStream(alice.target, description, stream));
        ASSERT_TRUE(eventually([&] { return !bob.received.isEmpty(); }));
        // Taking the message out empties the list again, so the next round's wait cannot be
        // satisfied by this one.
        const TRemoteResource resource = bob.received.takeFirst();
        EXPECT_TRUE(resource.Hint == description);
        EXPECT_EQ(resource.Value->size(), size);
        EXPECT_TRUE(resource.Value->readAll() == bytes);
    }
}

TEST_F(Messages, ALargeStreamWaitsInAPrivateFileWithNoName) {
    ASSERT_TRUE(alice.Send("large", QByteArray(megabyte, 'x')));
    ASSERT_TRUE(eventually([&] { return !bob.received.isEmpty(); }));
    const auto* file = qobject_cast<QFile*>(bob.received[0].Value.get());
    ASSERT_TRUE(file);
    struct stat status {};
    ASSERT_EQ(::fstat(file->handle(), &status), 0);
    // No links means that no folder entry leads to the file, so the system frees it once the last
    // descriptor is closed. The mask 077 then covers every permission of group and others.
    EXPECT_EQ(status.st_nlink, 0u);
    EXPECT_EQ(status.st_mode & 077, 0u);
}

TEST_F(Messages, WaitTheirTurnWhileAQuestionIsOpenAndTheSenderDoesNotWait) {
    QStringList log;
    bob.profile.OnResourceReceived = [&](auto&, const TRemoteResource& resource) {
        log += resource.Hint;
        if (resource.Hint != "1") return;
        EXPECT_TRUE(alice.Send("2", QByteArray(megabyte, 'x')));
        EXPECT_TRUE(alice.Send("3"));
        // Runs the event loop inside the handler, giving "2" and "3" a chance to be delivered too
        // early. If either were, it would be logged before "answered".
        QTest::qWait(20);
        log += "answered";
    };
    EXPECT_TRUE(alice.Send("1"));
    log += "sent";
    ASSERT_TRUE(eventually([&] { return log.size() == 5; }));
    EXPECT_THAT(log, ElementsAre("sent", "1", "answered", "2", "3"));
}

TEST_F(Messages, AreHeldUntilTheLastReleaseAndOnlySoMany) {
    TetheringSettings settings = network.Settings();
    settings.max_waiting_messages = 2;
    Node carol(settings, "carol");
    alice.Join(carol);

    carol.profile.HoldDeliveries();
    carol.profile.HoldDeliveries();
    EXPECT_TRUE(alice.Send("1"));
    EXPECT_TRUE(alice.Send("2"));
    // Two messages already wait, which is the limit set above, so the third is refused at once
    // instead of being queued.
    EXPECT_FALSE(alice.Send("too many"));
    carol.profile.ReleaseDeliveries();
    QTest::qWait(20);
    // Holds are counted: the first release left one in force, and this one ends it. The list is
    // still empty right afterwards because delivery waits for the event loop.
    carol.profile.ReleaseDeliveries();
    EXPECT_THAT(carol.Hints(), IsEmpty());

    ASSERT_TRUE(eventually([&] { return carol.received.size() == 2; }));
    EXPECT_TRUE(alice.Send("3"));
    ASSERT_TRUE(eventually([&] { return carol.received.size() == 3; }));
    EXPECT_THAT(carol.Hints(), ElementsAre("1", "2", "3"));
}

TEST_F(Messages, CrossInBothDirectionsAtOnce) {
    bob.Join(alice);
    const QByteArray back = to_byte_array(seeded_bytes(2 * megabyte));
    bool sent_back = false;
    WatchedStream forth(4 * megabyte, [&](QBuffer& stream) {
        if (stream.pos() == megabyte) {
            // The timer can fire only if `SendStream` runs the event loop while it sends. Bob's
            // whole send is then nested in Alice's, and `sent_back` is already set when hers
            // returns.
            QTimer::singleShot(0, &stream, [&] { sent_back = bob.Send("back", back); });
        }
        return true;
    });
    EXPECT_TRUE(alice.profile.SendStream(alice.target, "forth", forth));
    EXPECT_TRUE(sent_back);
    ASSERT_TRUE(eventually([&] { return !alice.received.isEmpty() && !bob.received.isEmpty(); }));
    EXPECT_TRUE(alice.received[0].Value->readAll() == back);
    EXPECT_TRUE(bob.received[0].Value->readAll() == forth.data());
}

TEST_F(Messages, NeedAConnectionUnderThePresentPairing) {
    // Pairing anew with the same manager makes the earlier connection count no longer, so sending
    // raises until `Connect` is called again.
    alice.Pair(alice.manager.PairedManagers().value(0));
    EXPECT_EQ(raised_message([&] { alice.Send("early"); }), "\"bob\" is not connected.");
    EXPECT_TRUE(alice.profile.Connect(alice.target));
    ExpectBobGotNothing();
}

TEST_F(Messages, ThatCannotBeReadWholeRaiseAndDoNotArrive) {
    QBuffer closed;
    // The first read, at position 0, succeeds and the next fails, so the error comes after part of
    // the data was read.
    WatchedStream failing(megabyte, [](QBuffer& stream) { return stream.pos() == 0; });
    const auto resizing = [](int size) {
        return [size](QBuffer& stream) {
            // Changes the length by one byte in either direction once more than 524,288 bytes are
            // read, when the sender has long since begun.
            if (stream.pos() > megabyte / 2) stream.buffer().resize(size);
            return true;
        };
    };
    WatchedStream shrinking(megabyte, resizing(megabyte - 1));
    WatchedStream growing(megabyte, resizing(megabyte + 1));
    const std::pair<QIODevice*, std::string> cases[] = {
        {&closed, "It is not an open, regular file"},
        {&failing, "Input/output error"},
        {&shrinking, "It changed while it was being sent"},
        {&growing, "It changed while it was being sent"}};
    for (const auto& each : cases) {
        EXPECT_EQ(raised_message([&] { alice.profile.SendStream(alice.target, "", *each.first); }),
                  "Cannot read the data to send. " + each.second);
    }
    ExpectBobGotNothing();
}

TEST_F(Messages, WithTooLongADescriptionRaiseAtTheSender) {
    // Each € takes 3 bytes in UTF-8. The count is 67,174,400 / 3 + 1 = 22,391,467 characters, or
    // 67,174,401 bytes, one more than 64 MB and 64 KiB together.
    const QString description((64 * megabyte + 64 * 1024) / 3 + 1, u'€');
    EXPECT_EQ(raised_message([&] { alice.Send(description); }),
              "The text is too long to send: the limit is 64 MB.");
    ExpectBobGotNothing();
}

TEST_F(Messages, ThatThePeerCannotTakeAreNotReportedAsSent) {
    {
        const FullDisk full(megabyte - 1);
        EXPECT_FALSE(alice.Send("the last byte does not fit", QByteArray(megabyte, 'x')));
    }
    bob.profile.SetEnabled(false);
    EXPECT_FALSE(alice.Send("disabled"));
    bob.profile.SetEnabled(true);
    ExpectBobGotNothing();
}

TEST_F(Messages, ToAPeerThatQuitsHalfWayFailAndTheShutdownIsToldAfterwards) {
    auto carol = std::make_unique<Node>(network.Settings(), "carol");
    alice.Join(*carol);
    WatchedStream stream(4 * megabyte, [&](QBuffer& self) {
        // Destroys the receiver from within the sender's read, at half of the 4 MB, which is why
        // carol lives in a `unique_ptr`.
        if (self.pos() == 2 * megabyte) carol.reset();
        return true;
    });
    EXPECT_FALSE(alice.profile.SendStream(alice.target, "", stream));
    // Sending has failed by now, but the shutdown is reported only when the event loop runs again,
    // not from inside `SendStream`.
    EXPECT_THAT(alice.shutdowns, IsEmpty());
    EXPECT_TRUE(eventually([&] { return alice.shutdowns.size() == 1; }));
}

}  // namespace
}  // namespace vexlo::test
