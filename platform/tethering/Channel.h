#pragma once

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTimer>
#include <chrono>

#include "platform/tethering/records.h"
#include "platform/tethering/wire.h"

namespace vexlo::tethering {

/// All that it takes to reach a manager.
struct Peer {
    TTetheringManagerInfo manager;
    QString password;
};

/// The least that a peer must send while bytes are expected: `rate` bytes a second, measured over
/// each `window`. A rate of zero asks for nothing.
struct Pace {
    qint64 rate = 0;
    std::chrono::milliseconds window{0};
};

/// Whether this system's TLS has our cipher suite. The first call loads the TLS library.
[[nodiscard]] bool tls_available();

/// One end of a TLS connection that carries messages and, when told to, plain runs of bytes. It
/// closes when the other end hangs up, sends something malformed or makes no progress in time.
///
/// The hooks are called from the event loop, never from within the socket's own code.
class Channel : public QObject {
public:
    ~Channel() override;

    [[nodiscard]] bool Closed() const { return closed_; }

protected:
    /// Small enough that the buffers of Qt and TLS reuse their memory. From 64 KiB on, the heap
    /// grows and shrinks with every chunk, and the page faults cost more than the cipher.
    static constexpr qint64 chunk_size = 32 << 10;

    Channel(const QString& password, std::chrono::milliseconds timeout);

    /// One of these two starts the connection. Messages may be sent at once.
    void Dial(const TTetheringManagerInfo& manager);
    void Answer(qintptr descriptor);

    void Send(const wire::Message& message);
    void SendBytes(const QByteArray& bytes);
    /// Whether the system has taken all that was sent.
    [[nodiscard]] bool Drained() const;
    /// The next `count` bytes go to `OnBytes`. Should they come slower than `pace`, the
    /// connection closes.
    void ExpectBytes(qint64 count, Pace pace = {});

    /// From now on silence is no fault, and the system watches whether the other host lives.
    void StandBy();
    void Close();

    [[nodiscard]] QHostAddress PeerAddress() const { return socket_.peerAddress(); }

    virtual void OnMessage(const wire::Message& message) = 0;
    virtual void OnBytes(const QByteArray&) {}
    /// The time to send more.
    virtual void OnDrained() {}
    /// Called once, and last. Not called by the destructor.
    virtual void OnClosed() = 0;

private:
    void Wake();
    void Pump();
    bool ReadNext();
    void NoteProgress();
    void CheckPace();

    QSslSocket socket_;
    QTimer watchdog_;
    qint64 expected_bytes_ = 0;

    Pace pace_;
    QTimer pace_timer_;
    QElapsedTimer pace_clock_;
    qint64 bytes_in_window_ = 0;
    bool pump_pending_ = false;
    bool closed_ = false;
};

}  // namespace vexlo::tethering
