/*
 * Serves HTTP/1.1 over loopback sockets inside a test, with or without TLS, and can spoil the
 * delivery of a response on purpose. The listener wraps a connection in TLS if a name was set and
 * queues it; the constructor's handler then ties its incoming data to Serve. Serve waits until a
 * request is complete, has the test's handler answer it and writes the answer as its delivery
 * asks. The certificates come from the openssl program and are kept by name for the life of the
 * process.
 */
#include "tests/platform/cloud/LoopbackServer.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include "platform/conversions.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"
#include "tests/support/programs.h"

namespace vexlo::test {
namespace {

// The blank line that ends a head has to lie within the first 16384 bytes, since Serve looks no
// further.
constexpr qint64 max_head_size = 16 << 10;

Request parse_head(const QByteArray& head) {
    QList<QByteArray> lines = head.split('\n');
    QList<QByteArray> words = lines.takeFirst().split(' ');
    // What a proxy hands on may name the origin too.
    if (const QUrl absolute(words.value(1)); absolute.isValid() && !absolute.scheme().isEmpty()) {
        words[1] = absolute.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    }
    // Split before decoding, so that an escaped question mark stays part of the path.
    const QList<QByteArray> target = words.value(1).split('?');

    Request request{words[0],
                    QString::fromLatin1(words.value(1)),
                    QUrl::fromPercentEncoding(target[0]),
                    parse_form(target.value(1)),
                    {},
                    {}};
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        request.headers[line.left(colon).toLower()] = line.mid(colon + 1).trimmed();
    }
    return request;
}

}  // namespace

const Identity& identity_for(const QString& name) {
    static QMap<QString, Identity> made;
    if (made.contains(name)) return made[name];
    const TemporaryFolder folder;
    const QString key = from_path(folder / "key.pem");
    const QString certificate = from_path(folder / "certificate.pem");
    const char* kind = QHostAddress(name).isNull() ? "DNS" : "IP";
    run_program("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                            "-nodes", "-days", "2", "-subj", "/CN=" + name, "-addext",
                            QString("subjectAltName=%1:%2").arg(kind, name), "-keyout", key, "-out",
                            certificate});
    Identity identity = {
        QSslCertificate(to_byte_array(read_file(to_path(certificate)))),
        QSslKey(to_byte_array(read_file(to_path(key))), QSsl::Ec),
    };
    // Checked before the identity is stored, so that a failed run is not kept for later calls.
    if (identity.certificate.isNull() || identity.key.isNull()) fail("openssl made no identity.");
    return made[name] = identity;
}

// `system_` was filled before this body runs, so it holds the configuration without the added
// certificate. Sockets that take the default configuration from now on accept the identity. Nested
// objects must end in reverse order, or an outer state is put back too early.
Vouching::Vouching(const Identity& identity) {
    QSslConfiguration vouching = system_;
    vouching.addCaCertificate(identity.certificate);
    QSslConfiguration::setDefaultConfiguration(vouching);
}

Vouching::~Vouching() {
    QSslConfiguration::setDefaultConfiguration(system_);
}

bool Request::Is(const QString& pattern, QStringList* groups) const {
    const auto match =
        QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(method + ' ' + path);
    if (groups) *groups = match.capturedTexts();
    return match.hasMatch();
}

Response json_response(int status, const QJsonObject& body) {
    return {status,
            QJsonDocument(body).toJson(QJsonDocument::Compact),
            {{"Content-Type", "application/json"}}};
}

QMap<QString, QString> parse_form(const QByteArray& form) {
    QMap<QString, QString> fields;
    for (QByteArray field : form.split('&')) {
        // Plus signs become spaces before the escapes are decoded, so that "%2B" still yields a
        // plus. From "a=1&b&c=" come "a" as "1" and "c" as empty; "b" has no equals sign and is
        // skipped.
        const qsizetype equals = field.replace('+', ' ').indexOf('=');
        if (equals < 0) continue;
        fields[QUrl::fromPercentEncoding(field.left(equals))] =
            QUrl::fromPercentEncoding(field.mid(equals + 1));
    }
    return fields;
}

LoopbackServer::LoopbackServer(std::function<Response(const Request&)> handler,
                               const QHostAddress& address)
    : handler_(std::move(handler)) {
    // No port is given, so the system picks a free one, which Origin reads back.
    server_.listen(address);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        // One signal can stand for several waiting connections.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections;
            QObject::connect(socket, &QTcpSocket::readyRead, [=, this] { Serve(*socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LoopbackServer::ServeOverTls(const QString& name) {
    (void)identity_for(name);  // Made now, rather than while a client waits.
    server_.tls_name = name;
}

QString LoopbackServer::Origin() const {
    if (!server_.tls_name.isEmpty()) {
        return QString("https://%1:%2").arg(server_.tls_name).arg(server_.serverPort());
    }
    return QString("http://%1:%2")
        .arg(server_.serverAddress().toString())
        .arg(server_.serverPort());
}

void LoopbackServer::Listener::incomingConnection(qintptr descriptor) {
    if (tls_name.isEmpty()) return QTcpServer::incomingConnection(descriptor);
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) return socket->deleteLater();
    const Identity& identity = identity_for(tls_name);
    socket->setLocalCertificate(identity.certificate);
    socket->setPrivateKey(identity.key);
    socket->startServerEncryption();
    // Overriding this method means queueing the socket here, or nextPendingConnection would not
    // find it. The handshake goes on afterwards, as events are handled.
    addPendingConnection(socket);
}

void LoopbackServer::Serve(QTcpSocket& socket) {
    // Only peeks: a request may come in pieces, and this runs again on each arrival. Until all is
    // there, nothing is taken from the socket.
    const QByteArray start = socket.peek(max_head_size);
    const qsizetype head_size = start.indexOf("\r\n\r\n");
    if (head_size < 0) return;
    Request request = parse_head(start.left(head_size));
    request.url.prepend(Origin());
    request.peer = socket.peerAddress();
    const qint64 body_size = request.headers.value("content-length").toLongLong();
    // The 4 bytes are the blank line: a head of 100 bytes and a body of 20 need 124.
    if (socket.bytesAvailable() < head_size + 4 + body_size) return;
    socket.skip(head_size + 4);
    request.body = socket.read(body_size);

    Response response = handler_(request);
    using enum Response::Delivery;
    const Response::Delivery delivery = response.delivery;
    if (delivery == never) return;
    // The handler has run by now, so what it changed stays changed although the client hears
    // nothing.
    if (delivery == dropped) return socket.disconnectFromHost();
    if (delivery != cut_short_without_length && delivery != endless) {
        // The full size, also for `cut_short`, which lets the client notice that half is missing.
        response.headers["Content-Length"] = QByteArray::number(response.body.size());
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto& [name, value] : response.headers.asKeyValueRange()) {
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    if (delivery == trickle) {
        socket.write(head);
        // A child of the socket, so the timer ends with the connection. After the last byte it
        // sends nothing more and the connection stays open.
        auto* drip = new QTimer(&socket);
        QObject::connect(drip, &QTimer::timeout, &socket,
                         [&socket, body = response.body, dripped = response.dripped,
                          at = qsizetype(0)]() mutable {
                             if (at == body.size()) return;
                             socket.write(body.mid(at++, 1));
                             if (dripped) dripped(at);
                         });
        drip->start(20);
        return;
    }
    if (delivery == endless) {
        // Another copy whenever the last has gone out, so that little waits in memory.
        const QByteArray body = response.body.isEmpty() ? QByteArray(1, 'x') : response.body;
        QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, [&socket, body] {
            if (socket.bytesToWrite() < body.size()) socket.write(body);
        });
        socket.write(head + body);
        return;
    }
    const bool cut = delivery != whole;
    // Here a delivery other than `whole` is one of the two that cut short: of 100 bytes, 50 go
    // out. Closing waits for those to be written.
    socket.write(head + response.body.left(response.body.size() / (cut ? 2 : 1)));
    if (cut) socket.disconnectFromHost();
}

}  // namespace vexlo::test
