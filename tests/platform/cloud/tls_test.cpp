// What a server that the system does not vouch for learns from the client over https: nothing of
// the request, on either of its paths, while one that it vouches for is served.

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>

#include <gmock/gmock.h>

#include "platform/cloud/HttpClient.h"
#include "tests/platform/cloud/LoopbackServer.h"
#include "tests/support/data.h"
#include "tests/support/qt_printers.h"

namespace vexlo::test {
namespace {

using testing::HasSubstr;

const QByteArray token = "s3cr3t-b3ar3r";

/// A TLS server on loopback that presents `identity` and keeps every byte that comes to it: as
/// it came, and as TLS gave it up. It answers each whole request with "200 OK".
class Eavesdropper {
public:
    explicit Eavesdropper(const Identity& identity) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(identity.certificate);
        tls.setPrivateKey(identity.key);
        tls_.setSslConfiguration(tls);
        tls_.listen(QHostAddress::LocalHost);
        QObject::connect(&tls_, &QSslServer::pendingConnectionAvailable, [this] {
            QTcpSocket* socket = tls_.nextPendingConnection();
            QObject::connect(
                socket, &QTcpSocket::readyRead, socket,
                [this, socket, request = QByteArray()]() mutable {
                    const QByteArray bytes = socket->readAll();
                    plaintext += bytes;
                    request += bytes;
                    if (IsWhole(request)) {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone");
                        socket->disconnectFromHost();
                    }
                });
        });

        // The client talks to this tap, which hands the bytes on to `tls_` and back.
        tap_.listen(QHostAddress::LocalHost);
        QObject::connect(&tap_, &QTcpServer::newConnection, [this] {
            QTcpSocket* client = tap_.nextPendingConnection();
            auto* inner = new QTcpSocket(client);
            inner->connectToHost(QHostAddress::LocalHost, tls_.serverPort());
            QObject::connect(client, &QTcpSocket::readyRead, inner, [this, client, inner] {
                const QByteArray bytes = client->readAll();
                wire += bytes;
                inner->write(bytes);
            });
            QObject::connect(inner, &QTcpSocket::readyRead, client,
                             [client, inner] { client->write(inner->readAll()); });
            QObject::connect(inner, &QTcpSocket::disconnected, client,
                             &QTcpSocket::disconnectFromHost);
            QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        });
    }

    QString Origin() const { return QString("https://127.0.0.1:%1").arg(tap_.serverPort()); }

    QByteArray wire;
    QByteArray plaintext;

private:
    static bool IsWhole(const QByteArray& request) {
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0) return false;
        qint64 length = 0;
        for (const QByteArray& line : request.left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:")) {
                length = line.mid(15).trimmed().toLongLong();
            }
        }
        return request.size() >= end + 4 + length;
    }

    QSslServer tls_;
    QTcpServer tap_;
};

struct Trust {
    const char* name;
    const char* certificate_for;
    bool added_as_authority;
    const char* refusal;  ///< Null where the request goes through.
};

void PrintTo(const Trust& trust, std::ostream* out) {
    *out << trust.name;
}

const Trust trusts[] = {
    {"SelfSigned", "127.0.0.1", false, "The certificate is self-signed, and untrusted"},
    {"ForAnotherName", "elsewhere.example", true,
     "The host name did not match any of the valid hosts for this certificate"},
    {"Trusted", "127.0.0.1", true, nullptr},
};

/// POST goes out on the client's own connection, GET through Qt.
class Https : public testing::TestWithParam<std::tuple<Trust, const char*>> {
protected:
    const Trust trust_ = std::get<0>(GetParam());
    const QByteArray method_ = std::get<1>(GetParam());
    const std::unique_ptr<Vouching> vouching_ =
        trust_.added_as_authority ? std::make_unique<Vouching>(identity_for(trust_.certificate_for))
                                  : nullptr;
};

TEST_P(Https, SendsTheRequestOnlyOnceTheServerIsVouchedFor) {
    Eavesdropper server(identity_for(trust_.certificate_for));
    HttpClient client(std::chrono::seconds(60), false);
    const HttpRequest request = {method_,
                                 server.Origin() + "/2.0/folders",
                                 {{"Authorization", "Bearer " + token}},
                                 method_ == "GET" ? "" : R"({"name":"new"})"};
    if (trust_.refusal) {
        EXPECT_EQ(raised_message([&] { (void)client.Send(request); }),
                  std::string("The connection to 127.0.0.1 failed: ") + trust_.refusal);
        EXPECT_EQ(server.plaintext, "");
    } else {
        const HttpReply reply = client.Send(request);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "done");
        EXPECT_THAT(server.plaintext, HasSubstr("Authorization: Bearer " + token));
        EXPECT_TRUE(server.plaintext.endsWith(request.body));
    }
    // Neither before the handshake nor after a refusal does anything go out in the clear.
    EXPECT_FALSE(server.wire.isEmpty());
    EXPECT_FALSE(server.wire.contains(token));
    EXPECT_FALSE(server.wire.contains(method_ + " /"));
}

INSTANTIATE_TEST_SUITE_P(
    Trust, Https, testing::Combine(testing::ValuesIn(trusts), testing::Values("POST", "GET")),
    [](const auto& test) {
        return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param);
    });

}  // namespace
}  // namespace vexlo::test
