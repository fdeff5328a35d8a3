#pragma once

#include <QJsonObject>
#include <QMap>
#include <QTcpServer>
#include <functional>

namespace vexlo::test {

struct Request {
    QByteArray method;
    QString url;                           ///< The origin of the server, and the target as sent.
    QString path;                          ///< Decoded.
    QMap<QString, QString> query;          ///< Decoded.
    QMap<QByteArray, QByteArray> headers;  ///< By name in lower case.
    QByteArray body;

    /// Whether the method and the whole path match a regular expression: "GET /files/(\\d+)".
    /// Its groups go to `groups`, counted from 1.
    bool Is(const QString& pattern, QStringList* groups = nullptr) const;
};

struct Response {
    /// `trickle` sends the body a byte at a time, 20 ms apart. `endless` sends it, with no length,
    /// again and again until the client leaves. `dropped` closes the connection without a word,
    /// after the request was served.
    enum class Delivery {
        whole,
        cut_short,
        cut_short_without_length,
        never,
        dropped,
        trickle,
        endless
    };

    int status = 200;
    QByteArray body = {};
    QMap<QByteArray, QByteArray> headers = {};
    Delivery delivery = Delivery::whole;
};

Response json_response(int status, const QJsonObject& body);
QMap<QString, QString> parse_form(const QByteArray& form);

/// An HTTP server on a free loopback port, which can also break off or fall silent. It runs in the
/// test's own thread, whenever that handles events.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<Response(const Request&)> handler,
                            const QHostAddress& address = QHostAddress::LocalHost);

    /// "http://127.0.0.1:<port>", or the address that it was given.
    QString Origin() const;

private:
    void Serve(QTcpSocket& socket);

    std::function<Response(const Request&)> handler_;
    QTcpServer server_;
};

}  // namespace vexlo::test
