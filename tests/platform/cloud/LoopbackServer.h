#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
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
    QHostAddress peer = {};  ///< Where the connection came from.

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
    /// Told how many bytes of a trickle have gone out, after each.
    std::function<void(qsizetype)> dripped = {};
};

Response json_response(int status, const QJsonObject& body);
QMap<QString, QString> parse_form(const QByteArray& form);

struct Identity {
    QSslCertificate certificate;
    QSslKey key;
};

/// A self-signed certificate, made now, for `name`: an address or a host name. Made once for
/// each name.
const Identity& identity_for(const QString& name);

/// While it lives, the system vouches for `identity`, as for a server of its own authorities.
class Vouching {
public:
    explicit Vouching(const Identity& identity);
    ~Vouching();
    Vouching(const Vouching&) = delete;
    Vouching& operator=(const Vouching&) = delete;

private:
    const QSslConfiguration system_ = QSslConfiguration::defaultConfiguration();
};

/// An HTTP server on a free loopback port, which can also break off or fall silent. It runs in the
/// test's own thread, whenever that handles events.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<Response(const Request&)> handler,
                            const QHostAddress& address = QHostAddress::LocalHost);

    /// From now on speaks https, as the server that is called `name`, with its certificate from
    /// `identity_for`. The name need not lead here: a proxy may.
    void ServeOverTls(const QString& name);

    /// "http://127.0.0.1:<port>", the address that it was given, or "https://<name>:<port>".
    QString Origin() const;

    int connections = 0;  ///< That it took.

private:
    /// Hands each connection over in TLS, where it is asked to.
    class Listener : public QTcpServer {
    public:
        QString tls_name;

    protected:
        void incomingConnection(qintptr descriptor) override;
    };

    void Serve(QTcpSocket& socket);

    std::function<Response(const Request&)> handler_;
    Listener server_;
};

}  // namespace vexlo::test
