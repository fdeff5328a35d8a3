#include "platform/cloud/HttpClient.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTimer>
#include <utility>

#include "platform/cloud/Transmission.h"
#include "platform/cloud/Waiting.h"
#include "platform/cloud/wire.h"
#include "platform/conversions.h"

namespace vexlo {
namespace {

constexpr int max_redirects = 5;
constexpr qint64 read_buffer_size = 1 << 20;
/// Far above any page of a listing.
constexpr qsizetype max_body_size = 64 << 20;

/// The proxy that the program, the system or the environment names for `url`, asked for with the
/// whole address: Qt would ask for a socket's "tcp://host:port", which "https_proxy" does not
/// answer. Both ways of sending a request take the same one.
QNetworkProxy proxy_for(const QUrl& url) {
    return QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url))
        .value(0, QNetworkProxy(QNetworkProxy::NoProxy));
}

class SameProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return {proxy_for(query.url())};
    }
};

QNetworkRequest to_network_request(const HttpRequest& request) {
    QNetworkRequest result(request.url);
    // Qt would take every header along on a redirect, the token too.
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::ManualRedirectPolicy);
    result.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // One request at a time gains nothing from HTTP/2.
    result.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Qt takes a large file that compresses well for a decompression bomb.
    if (request.sink) result.setRawHeader("Accept-Encoding", "identity");
    for (const auto& [name, value] : request.headers.asKeyValueRange()) {
        result.setRawHeader(name, value);
    }
    return result;
}

QNetworkReply* start(QNetworkAccessManager& network, const HttpRequest& request) {
    QNetworkRequest head = to_network_request(request);
    if (request.method == "GET") return network.get(head);
    // Given a body, even an empty one, Qt ignores the limit on its read buffer, and a download
    // that is asked for with a POST would pile up in memory.
    head.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    return network.sendCustomRequest(head, request.method);
}

/// Whether the request goes out in a `Transmission`, on a connection of the client's own, rather
/// than through Qt. Qt sends a body 16 KiB at a time, each handed over from this thread to its
/// own; and it sends a request again by itself when a connection closes before the answer, which
/// would make a second folder or file.
bool is_transmitted(const HttpRequest& request) {
    return request.method != "GET" && !request.sink;
}

int status_of(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

HttpHeaders headers_of(const QNetworkReply& reply) {
    HttpHeaders headers;
    for (const auto& [name, value] : reply.rawHeaderPairs()) headers.insert(name.toLower(), value);
    return headers;
}

/// Whether Qt's error tells of a connection that was made and then broke.
bool is_break(QNetworkReply::NetworkError error) {
    using enum QNetworkReply::NetworkError;
    return error == RemoteHostClosedError || error == TemporaryNetworkFailureError ||
           error == NetworkSessionFailedError || error == ProxyConnectionClosedError;
}

/// Where a connection leads, through which proxy: one that is kept serves only the same.
QString destination_of(const QUrl& url, const QNetworkProxy& proxy) {
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                        QUrl::RemoveUserInfo)
               .toString() +
           QString(" %1 %2:%3 %4")
               .arg(proxy.type())
               .arg(proxy.hostName())
               .arg(proxy.port())
               .arg(proxy.user());
}

}  // namespace

QJsonObject HttpReply::Json() const {
    return QJsonDocument::fromJson(body).object();
}

HttpClient::HttpClient(std::chrono::milliseconds timeout, bool allow_plain, PaceClock* clock)
    : timeout_(timeout), allow_plain_(allow_plain), clock_(clock ? *clock : PaceClock::Wall()) {}

HttpClient::~HttpClient() = default;

HttpReply HttpClient::Send(HttpRequest request) {
    for (int redirects = 0;; ++redirects) {
        HttpReply reply = is_transmitted(request) ? Transmit(request) : Exchange(request);
        const bool redirected = request.method == "GET" && reply.status / 100 == 3 &&
                                reply.headers.contains("location");
        if (!redirected || redirects == max_redirects) return reply;

        const QUrl target = request.url.resolved(QUrl::fromEncoded(reply.headers["location"]));
        if (!wire::same_origin(target, request.url)) request.headers.remove("Authorization");
        request.url = target;
    }
}

void HttpClient::RequireSendable(const HttpRequest& request) const {
    if (request.url.scheme() != "https" && !(allow_plain_ && request.url.scheme() == "http")) {
        fail("The cloud service named an address that is not secure.");
    }
    if (waiting_) fail("Another cloud operation is still running.");
}

HttpReply HttpClient::Exchange(const HttpRequest& request) {
    RequireSendable(request);
    // Messages name the host alone: the rest of an address may be a secret.
    const QString host = request.url.host();
    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
        network_->setProxyFactory(new SameProxies);
    }
    const std::unique_ptr<QNetworkReply> reply(start(*network_, request));
    reply->setReadBufferSize(read_buffer_size);

    HttpReply result;
    QEventLoop loop;
    Pace pace(timeout_, loop, clock_);
    Steps steps(loop);
    bool handed = false;  // Whether `head` or `sink` has seen anything, which must not come twice.
    const auto guarded = [&](const std::function<void()>& step) { steps.Run(step); };
    const auto drain = [&] {
        guarded([&] {
            const QByteArray bytes = reply->readAll();
            pace.Moved(bytes.size());
            if (request.sink && status_of(*reply) == 200) {
                handed = true;
                request.sink(bytes);
            } else if ((result.body += bytes).size() > max_body_size) {
                fail(QString("The answer from %1 is too long.").arg(host));
            }
        });
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        pace.Answered();
        if (request.head && status_of(*reply) == 200) {
            handed = true;
            guarded([&] { request.head(headers_of(*reply)); });
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        pace.Answered();
        drain();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, [&] { loop.exit(wait_over); });
    // Qt words a refused certificate as "SSL handshake failed: <reason>"; the message names the
    // reason alone, as `Transmit` does.
    QString refusal;
    QObject::connect(
        reply.get(), &QNetworkReply::sslErrors, &loop,
        [&](const QList<QSslError>& errors) { refusal = errors.value(0).errorString(); });
    Wait(loop);

    if (reply->bytesAvailable() > 0) drain();
    steps.RaiseAnyFailure();
    if (!reply->isFinished()) pace.Fail(host, true);
    result.status = status_of(*reply);
    // Qt takes an interim answer for the answer, and drops what follows. The client's own
    // connection reads past it, asked again where that is safe; nothing has been handed on.
    if (result.status / 100 == 1) {
        if (!request.repeatable) {
            throw ECloudReplyLost(
                QString("The answer from %1 could not be read.").arg(host).toStdString());
        }
        return Transmit(request);
    }
    if (result.status < 400 && reply->error() != QNetworkReply::NoError) {
        const QString reason = refusal.isEmpty() ? reply->errorString() : refusal;
        if (is_break(reply->error()) && !handed && result.status == 0) {
            throw ECloudBroken(connection_failure(host, reason));
        }
        fail_connection(host, reason);
    }
    result.headers = headers_of(*reply);
    return result;
}

HttpReply HttpClient::Transmit(const HttpRequest& request) {
    bool reused = false;
    try {
        return TransmitOnce(request, request.repeatable || request.piece_of_session, reused);
    } catch (const ECloudBroken&) {
        // A kept connection may have been closed by its server just as it was asked again.
        if (!reused) throw;
        return TransmitOnce(request, request.repeatable || request.piece_of_session, reused);
    }
}

HttpReply HttpClient::TransmitOnce(const HttpRequest& request, bool reuse, bool& reused) {
    RequireSendable(request);
    const QString host = request.url.host();
    const QNetworkProxy proxy = proxy_for(request.url);
    const QString destination = destination_of(request.url, proxy);

    std::unique_ptr<QSslSocket> socket = std::exchange(kept_, nullptr);
    const QString kept_for = std::exchange(kept_for_, {});
    reused = socket && reuse && kept_for == destination &&
             socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0;
    if (!reused) socket = std::make_unique<QSslSocket>();

    QEventLoop loop;
    Pace pace(timeout_, loop, clock_);
    Steps steps(loop);
    Transmission transmission(*socket, reused, request, max_body_size, loop, pace, steps);
    if (!reused) {
        socket->setProxy(proxy);
        const quint16 port = request.url.port(request.url.scheme() == "https" ? 443 : 80);
        if (request.url.scheme() == "https") {
            socket->connectToHostEncrypted(host, port);
        } else {
            socket->connectToHost(host, port);
        }
    }
    Wait(loop);

    ReplyReader& reader = transmission.Reader();
    // Once anything has gone out, the service may have carried the request out, unless it has
    // said otherwise before the answer broke off or went wrong.
    const bool refused = reader.Started() && !reader.Reply().Succeeded();
    const bool maybe_done = transmission.Written() > 0 && !request.repeatable && !refused;
    if (transmission.Unreadable() && maybe_done) {
        throw ECloudReplyLost(
            QString("The answer from %1 could not be read.").arg(host).toStdString());
    }
    steps.RaiseAnyFailure();
    if (transmission.Ended() == Transmission::End::answered) {
        if (reader.KeepsConnection()) {
            kept_ = std::move(socket);
            kept_for_ = destination;
        }
        return std::move(reader.Reply());
    }
    if (transmission.Ended() != Transmission::End::broken) {
        // A server that went silent, or trickles, may have carried the request out all the same.
        const QString stalled = pace.Failure(host, transmission.AllWritten());
        if (maybe_done) throw ECloudReplyLost(stalled.toStdString());
        fail(stalled);
    }
    if (maybe_done) {
        throw ECloudReplyLost(QString("The connection to %1 broke before its answer was whole.")
                                  .arg(host)
                                  .toStdString());
    }
    const QString reason = socket->errorString();
    if (transmission.Connected() && !refused && !reader.Handed()) {
        throw ECloudBroken(connection_failure(host, reason));
    }
    fail_connection(host, reason);
}

void HttpClient::Pause(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, Qt::PreciseTimer, &loop, [&] { loop.exit(wait_over); });
    Wait(loop);
}

void HttpClient::Abort() {
    if (!waiting_) return;
    aborted_ = true;
    waiting_->quit();
}

void HttpClient::Wait(QEventLoop& loop) {
    waiting_ = &loop;
    const int outcome = loop.exec();
    waiting_ = nullptr;
    if (std::exchange(aborted_, false) || outcome != wait_over) throw ECloudAborted();
}

}  // namespace vexlo
