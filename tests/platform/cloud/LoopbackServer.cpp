#include "tests/platform/cloud/LoopbackServer.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

namespace vexlo::test {
namespace {

constexpr qint64 max_head_size = 16 << 10;

Request parse_head(const QByteArray& head) {
    QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> words = lines.takeFirst().split(' ');
    const QList<QByteArray> target = words.value(1).split('?');

    Request request{
        words[0], QUrl::fromPercentEncoding(target[0]), parse_form(target.value(1)), {}, {}};
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        request.headers[line.left(colon).toLower()] = line.mid(colon + 1).trimmed();
    }
    return request;
}

}  // namespace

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
        const qsizetype equals = field.replace('+', ' ').indexOf('=');
        if (equals < 0) continue;
        fields[QUrl::fromPercentEncoding(field.left(equals))] =
            QUrl::fromPercentEncoding(field.mid(equals + 1));
    }
    return fields;
}

LoopbackServer::LoopbackServer(std::function<Response(const Request&)> handler)
    : handler_(std::move(handler)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, [=, this] { Serve(*socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LoopbackServer::Origin() const {
    return QString("http://127.0.0.1:%1").arg(server_.serverPort());
}

void LoopbackServer::Serve(QTcpSocket& socket) {
    const QByteArray start = socket.peek(max_head_size);
    const qsizetype head_size = start.indexOf("\r\n\r\n");
    if (head_size < 0) return;
    Request request = parse_head(start.left(head_size));
    const qint64 body_size = request.headers.value("content-length").toLongLong();
    if (socket.bytesAvailable() < head_size + 4 + body_size) return;
    socket.skip(head_size + 4);
    request.body = socket.read(body_size);

    Response response = handler_(request);
    if (response.delivery == Response::Delivery::never) return;

    if (response.delivery != Response::Delivery::cut_short_without_length) {
        response.headers["Content-Length"] = QByteArray::number(response.body.size());
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto& [name, value] : response.headers.asKeyValueRange()) {
        head += name + ": " + value + "\r\n";
    }
    const bool cut = response.delivery != Response::Delivery::whole;
    socket.write(head + "\r\n" + response.body.left(response.body.size() / (cut ? 2 : 1)));
    if (cut) socket.disconnectFromHost();
}

}  // namespace vexlo::test
