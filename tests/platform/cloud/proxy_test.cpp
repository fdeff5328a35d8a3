// Behind a proxy, every request of every service goes through it, as the environment names it.

#include <QNetworkProxyFactory>
#include <QTcpServer>
#include <QTcpSocket>

#include "tests/platform/cloud/CloudTest.h"

namespace vexlo::test {
namespace {

using testing::IsEmpty;

/// A proxy on loopback that opens tunnels with CONNECT, and does nothing else. It reaches servers
/// from 127.0.0.2, so that they can tell what came through it.
class TunnelProxy {
public:
    /// With `credentials` ("user:password"), a tunnel is opened only to whoever gives them.
    explicit TunnelProxy(QByteArray credentials = {}) : credentials_(std::move(credentials)) {
        // Whatever the environment names, for the test is running in it.
        server_.setProxy(QNetworkProxy::NoProxy);
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection()) {
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                QObject::connect(client, &QTcpSocket::readyRead, client,
                                 [this, client] { Open(*client); });
            }
        });
    }

    QString Address(const QString& user_info = {}) const {
        return "http://" + (user_info.isEmpty() ? "" : user_info + '@') +
               QString("127.0.0.1:%1").arg(server_.serverPort());
    }

    QStringList tunnels;        ///< "host:port" of each that was opened.
    QList<QByteArray> refused;  ///< The first line of each request that opened none.

private:
    void Open(QTcpSocket& client) {
        if (client.property("open").toBool()) return;
        const QByteArray start = client.peek(16 << 10);
        const qsizetype end = start.indexOf("\r\n\r\n");
        if (end < 0) return;
        client.skip(end + 4);
        QList<QByteArray> lines = start.left(end).split('\n');
        for (QByteArray& line : lines) line = line.trimmed();
        const QList<QByteArray> words = lines[0].split(' ');
        const bool authorized =
            credentials_.isEmpty() ||
            lines.contains("Proxy-Authorization: Basic " + credentials_.toBase64());
        if (words.value(0) != "CONNECT" || !authorized) {
            refused.append(lines[0]);
            client.write(authorized ? "HTTP/1.1 405 Tunnels only\r\n"
                                    : "HTTP/1.1 407 Who are you\r\n"
                                      "Proxy-Authenticate: Basic realm=\"tunnels\"\r\n");
            client.write("Content-Length: 0\r\nConnection: close\r\n\r\n");
            client.disconnectFromHost();
            return;
        }
        tunnels.append(words[1]);
        client.setProperty("open", true);
        auto* server = new QTcpSocket(&client);
        server->setProxy(QNetworkProxy::NoProxy);
        server->bind(QHostAddress("127.0.0.2"));
        server->connectToHost(QHostAddress::LocalHost, words[1].split(':').last().toUShort());
        QObject::connect(server, &QTcpSocket::connected, &client, [&client, server] {
            client.write("HTTP/1.1 200 Connection established\r\n\r\n");
            server->write(client.readAll());
            QObject::connect(&client, &QTcpSocket::readyRead, server,
                             [&client, server] { server->write(client.readAll()); });
        });
        QObject::connect(server, &QTcpSocket::readyRead, &client,
                         [&client, server] { client.write(server->readAll()); });
        QObject::connect(server, &QTcpSocket::disconnected, &client,
                         &QTcpSocket::disconnectFromHost);
    }

    QByteArray credentials_;
    QTcpServer server_;
};

/// The variables of the environment that name proxies, which each case sets afresh.
constexpr const char* proxy_variables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY",
                                           "no_proxy",    "NO_PROXY",    "all_proxy",  "ALL_PROXY"};

struct Setting {
    const char* name;
    /// "{proxy}" stands for the proxy's address, "{other}" for another proxy's.
    std::vector<std::pair<const char*, const char*>> environment;
    bool through_the_proxy = true;
};

void PrintTo(const Setting& setting, std::ostream* out) {
    *out << setting.name;
}

const Setting settings[] = {
    {"HttpsProxy", {{"https_proxy", "{proxy}"}}},
    {"InCapitals", {{"HTTPS_PROXY", "{proxy}"}}},
    {"OnlyHttpProxy", {{"http_proxy", "{proxy}"}}},
    {"TwoProxies", {{"https_proxy", "{proxy}"}, {"http_proxy", "{other}"}}},
    {"Credentials", {{"https_proxy", "{proxy with credentials}"}}},
    {"NoProxyForTheHost", {{"https_proxy", "{proxy}"}, {"no_proxy", "0.0.0.0"}}, false},
};

/// The stand-in speaks https under an address that is not loopback's, for which a proxy is asked.
class BehindAProxy : public CloudTest,
                     public testing::WithParamInterface<std::tuple<Service, Setting>> {
protected:
    BehindAProxy() : CloudTest(std::get<0>(GetParam())) {
        for (const char* name : proxy_variables) kept_.emplace_back(name, qgetenv(name));
        for (const char* name : proxy_variables) qunsetenv(name);
        for (auto [name, value] : setting_.environment) {
            qputenv(name, QString(value)
                              .replace("{proxy with credentials}", proxy_.Address("user:p%40ss"))
                              .replace("{proxy}", proxy_.Address())
                              .replace("{other}", other_.Address())
                              .toUtf8());
        }
        server_->ServeOverTls(host);
        Restart(server_->Endpoint());
    }

    ~BehindAProxy() override {
        for (const auto& [name, value] : kept_) {
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }

    /// Not loopback, so that a proxy is asked for it; but a connection to it comes here.
    static constexpr auto host = "0.0.0.0";

    const Setting setting_ = std::get<1>(GetParam());
    const Vouching vouching_{identity_for(host)};
    TunnelProxy proxy_{QString(setting_.name) == "Credentials" ? "user:p@ss" : ""};
    TunnelProxy other_;
    std::vector<std::pair<const char*, QByteArray>> kept_;
};

TEST_P(BehindAProxy, SendsEveryRequestThroughTheProxyThatTheEnvironmentNames) {
    // With and without a body, to each of the service's hosts, and in pieces.
    (void)client_->RefreshAccess();
    client_->GetDriveInfo();
    const TCloudItem folder = client_->CreateFolder(nullptr, "folder");
    client_->Upload(&folder, LocalFile("small"));
    const TCloudItem big = client_->Upload(nullptr, LocalFile("big", QByteArray(20 << 20, 'b')));
    client_->Download(big, LocalFile("copy"));
    (void)client_->Preview(RemoteFile("a.png", "picture"));
    client_->Delete(folder);
    EXPECT_THAT(server_->drive.Paths(), testing::ElementsAre("a.png", "big"));

    const QHostAddress from(setting_.through_the_proxy ? "127.0.0.2" : "127.0.0.1");
    QStringList strays;
    for (const Request& request : server_->requests) {
        if (request.peer != from) strays.append(request.method + ' ' + request.path);
    }
    EXPECT_THAT(strays, IsEmpty());
    EXPECT_EQ(proxy_.tunnels.isEmpty(), !setting_.through_the_proxy);
    EXPECT_THAT(other_.tunnels, IsEmpty());
    EXPECT_THAT(other_.refused, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(, BehindAProxy,
                         testing::Combine(EachService::All(), testing::ValuesIn(settings)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" +
                                    std::get<1>(test.param).name;
                         });

}  // namespace
}  // namespace vexlo::test
