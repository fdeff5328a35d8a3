#include "platform/tethering/Channel.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace vexlo::tethering {
namespace {

/// RFC 7905. Needs no certificate, and the ephemeral key exchange keeps a recording secret even
/// from someone who knows the pre-shared key.
QSslCipher cipher_suite() {
    return QSslCipher(QStringLiteral("ECDHE-PSK-CHACHA20-POLY1305"));
}

QSslConfiguration tls_configuration() {
    QSslConfiguration configuration;
    configuration.setProtocol(QSsl::TlsV1_2);
    configuration.setCiphers({cipher_suite()});
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setSslOption(QSsl::SslOptionDisableSessionTickets, true);
    return configuration;
}

/// The one identity that both sides name; docs/network.md gives it.
constexpr char psk_identity[] = "vexlo";

QByteArray pre_shared_key(const QString& password) {
    return QCryptographicHash::hash("vexlo tethering:" + password.toUtf8(),
                                    QCryptographicHash::Sha256);
}

/// A host that vanishes is noticed within 20 seconds. The system's probes, unlike a heartbeat of
/// ours, are answered while the peer's only thread is busy.
void keep_alive(QAbstractSocket& socket) {
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    [[maybe_unused]] const auto set = [&](int option, int value) {
        ::setsockopt(static_cast<int>(socket.socketDescriptor()), IPPROTO_TCP, option, &value,
                     sizeof value);
    };
#if defined(TCP_KEEPIDLE)
    set(TCP_KEEPIDLE, 5);
#elif defined(TCP_KEEPALIVE)
    set(TCP_KEEPALIVE, 5);
#endif
#if defined(TCP_KEEPINTVL) && defined(TCP_KEEPCNT)
    set(TCP_KEEPINTVL, 3);
    set(TCP_KEEPCNT, 4);
#endif
}

}  // namespace

bool tls_available() {
    return QSslSocket::supportsSsl() && !cipher_suite().isNull();
}

Channel::Channel(const QString& password, std::chrono::milliseconds timeout) {
    socket_.setProxy(QNetworkProxy::NoProxy);
    socket_.setSslConfiguration(tls_configuration());
    connect(&socket_, &QSslSocket::preSharedKeyAuthenticationRequired, this,
            [this, key = pre_shared_key(password)](QSslPreSharedKeyAuthenticator* authenticator) {
                // A server that is given no key ends the handshake.
                const bool is_server = socket_.mode() == QSslSocket::SslServerMode;
                if (is_server && authenticator->identity() != psk_identity) return;
                authenticator->setIdentity(psk_identity);
                authenticator->setPreSharedKey(key);
            });
    connect(&socket_, &QSslSocket::encrypted, this,
            [this] { socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    connect(&socket_, &QSslSocket::readyRead, this, &Channel::Wake);
    connect(&socket_, &QSslSocket::stateChanged, this, &Channel::Wake);
    connect(&socket_, &QSslSocket::errorOccurred, this, &Channel::Wake);
    connect(&socket_, &QSslSocket::encryptedBytesWritten, this, [this] {
        NoteProgress();
        Wake();
    });

    // After this thread has been busy for long, the peer's answer may be in hand but unread.
    connect(&watchdog_, &QTimer::timeout, this, [this] {
        if (!pump_pending_) Close();
    });
    watchdog_.start(timeout);
    connect(&pace_timer_, &QTimer::timeout, this, &Channel::CheckPace);
}

Channel::~Channel() {
    socket_.disconnect(this);
    socket_.abort();
}

void Channel::Dial(const TTetheringManagerInfo& manager) {
    socket_.connectToHostEncrypted(manager.Address.toString(), manager.Port);
}

void Channel::Answer(qintptr descriptor) {
    if (socket_.setSocketDescriptor(descriptor)) socket_.startServerEncryption();
}

void Channel::Send(const wire::Message& message) {
    SendBytes(wire::encode(message));
}

void Channel::SendBytes(const QByteArray& bytes) {
    socket_.write(bytes);
    // What comes next may keep the thread from its event loop, and the peer is waiting.
    if (socket_.isEncrypted()) socket_.flush();
}

bool Channel::Drained() const {
    return socket_.bytesToWrite() + socket_.encryptedBytesToWrite() == 0;
}

void Channel::ExpectBytes(qint64 count, Pace pace) {
    expected_bytes_ = count;
    pace_ = pace;
    bytes_in_window_ = 0;
    if (count == 0 || pace.rate <= 0) return pace_timer_.stop();
    pace_clock_.start();
    pace_timer_.start(pace.window);
}

void Channel::CheckPace() {
    if (expected_bytes_ == 0) return pace_timer_.stop();
    const qint64 received = std::exchange(bytes_in_window_, 0);
    const std::chrono::milliseconds elapsed(pace_clock_.restart());
    // This thread may have been too busy to read, or may not have read yet what is in hand.
    if (pump_pending_ || socket_.bytesAvailable() > 0 || elapsed > pace_.window * 3 / 2) return;
    if (received < pace_.rate * elapsed.count() / 1000) Close();
}

void Channel::StandBy() {
    watchdog_.stop();
    keep_alive(socket_);
}

void Channel::Close() {
    if (std::exchange(closed_, true)) return;
    watchdog_.stop();
    pace_timer_.stop();
    socket_.abort();
    OnClosed();
}

void Channel::Wake() {
    if (std::exchange(pump_pending_, true)) return;
    QMetaObject::invokeMethod(this, &Channel::Pump, Qt::QueuedConnection);
}

void Channel::Pump() {
    pump_pending_ = false;
    while (!closed_ && ReadNext()) NoteProgress();
    if (socket_.state() == QAbstractSocket::UnconnectedState ||
        socket_.error() != QAbstractSocket::UnknownSocketError) {
        Close();
    }
    if (!closed_ && Drained()) OnDrained();
}

bool Channel::ReadNext() {
    const qint64 available = socket_.bytesAvailable();
    if (available == 0) return false;
    if (expected_bytes_ > 0) {
        const QByteArray bytes = socket_.read(std::min({available, expected_bytes_, chunk_size}));
        if (bytes.isEmpty()) return false;
        expected_bytes_ -= bytes.size();
        bytes_in_window_ += bytes.size();
        OnBytes(bytes);
        return true;
    }
    if (!socket_.canReadLine() && available < wire::max_line_size) return false;
    const QByteArray line = socket_.readLine(wire::max_line_size + 1);
    const auto message = line.endsWith('\n') ? wire::decode(line) : std::nullopt;
    if (message) {
        OnMessage(*message);
    } else {
        Close();
    }
    return true;
}

void Channel::NoteProgress() {
    if (watchdog_.isActive()) watchdog_.start();
}

}  // namespace vexlo::tethering
