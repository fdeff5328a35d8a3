/*
 * Sends one message as an offer of sizes, then the bytes of the description, then those of the
 * stream. `upload` checks its input before an `Upload` dials, and `Finish` then waits until the
 * channel closes. Bytes go out from `OnDrained`, one chunk per call, once the peer has answered
 * `Ready`. A read failure is kept in `read_error_` and raised only after the wait.
 */
#include "platform/tethering/upload.h"

#include "platform/conversions.h"
#include "platform/tethering/EventQueue.h"

namespace vexlo::tethering {
namespace {

const QString unreadable = QStringLiteral("Cannot read the data to send. %1");

class Upload : public Channel {
public:
    Upload(const Peer& peer, const QString& profile, QByteArray description, QIODevice& stream,
           std::chrono::milliseconds timeout)
        : Channel(peer.password, timeout),
          description_(std::move(description)),
          stream_(stream),
          stream_size_(stream.size()) {
        Dial(peer.manager);
        Send(wire::Offer{profile, description_.size(), stream_size_});
    }

    bool Finish() {
        wait_.Run();
        if (!read_error_.isEmpty()) fail(unreadable.arg(read_error_));
        return taken_;
    }

private:
    void OnMessage(const wire::Message& message) override {
        if (!ready_ && std::holds_alternative<wire::Ready>(message)) {
            ready_ = true;
            return;
        }
        // `Taken` counts only after `Ready`, with everything sent and drained. Any other message
        // here, such as a second `Ready` or an early `Taken`, ends the connection as a failure.
        taken_ =
            ready_ && Unsent() == 0 && Drained() && std::holds_alternative<wire::Taken>(message);
        Close();
    }

    void OnDrained() override {
        if (!ready_ || Unsent() == 0) return;
        // No chunk mixes the two parts. With 10 bytes of description, 5 of stream and a larger
        // `chunk_size`, `Unsent()` goes 15, 5, 0.
        const QByteArray chunk =
            sent_ < description_.size() ? description_.mid(sent_, chunk_size) : ReadStream();
        if (chunk.isEmpty()) return Close();
        sent_ += chunk.size();
        SendBytes(chunk);
    }

    void OnClosed() override { wait_.quit(); }

    /// Empty on failure. The size is checked before a chunk goes out, so that the peer never
    /// takes the first part of a file for the whole.
    QByteArray ReadStream() {
        QByteArray chunk = stream_.read(std::min(Unsent(), chunk_size));
        if (stream_.size() != stream_size_) {
            read_error_ = "It changed while it was being sent";
            return {};
        }
        if (chunk.isEmpty()) read_error_ = stream_.errorString();
        return chunk;
    }

    [[nodiscard]] qint64 Unsent() const { return description_.size() + stream_size_ - sent_; }

    const QByteArray description_;
    QIODevice& stream_;
    const qint64 stream_size_;

    Wait wait_;
    qint64 sent_ = 0;
    bool ready_ = false;
    bool taken_ = false;
    QString read_error_;
};

}  // namespace

bool upload(const Peer& peer, const QString& profile, const QString& description, QIODevice& stream,
            std::chrono::milliseconds timeout) {
    QByteArray encoded = description.toUtf8();
    // Counted in UTF-8 bytes, not characters, since that is the size offered.
    if (encoded.size() > wire::max_description_size) {
        // The shift drops the 64 KiB on top: 67174400 >> 20 gives 64.
        fail(QString("The text is too long to send: the limit is %1 MB.")
                 .arg(wire::max_description_size >> 20));
    }
    // A sequential device can neither go back to its start nor tell its whole size, which the
    // offer must state before any byte is sent.
    if (!stream.isReadable() || stream.isSequential() || !stream.seek(0)) {
        fail(unreadable.arg("It is not an open, regular file"));
    }
    return Upload(peer, profile, std::move(encoded), stream, timeout).Finish();
}

}  // namespace vexlo::tethering
