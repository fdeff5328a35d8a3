#include "platform/cloud/HttpClient.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <utility>

#include "platform/cloud/ReplyReader.h"
#include "platform/cloud/wire.h"
#include "platform/conversions.h"

namespace vexlo {
namespace {

constexpr int max_redirects = 5;
constexpr qint64 read_buffer_size = 1 << 20;
/// Far above any page of a listing.
constexpr qsizetype max_body_size = 64 << 20;
/// Bytes a second that a transfer must keep up, in either direction, over each `timeout_`. A server
/// that trickles a body, or reads one a byte at a time, would otherwise hold the program for ever.
constexpr qint64 slowest_rate = 1 << 10;  // Said as "1 KiB" in the message.
/// Tells a wait that came to its end from one that ended because the program is quitting.
constexpr int wait_over = 1;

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

/// Whether the request goes out on a connection of its own, written here, rather than through
/// Qt. Qt sends a body 16 KiB at a time, each handed over from this thread to its own, which keeps
/// an upload at a fraction of the link's pace; and it sends a request again by itself when a
/// connection closes before the answer, which would make a second folder or file.
bool is_transmitted(const HttpRequest& request) {
    return request.method != "GET" && !request.sink;
}

/// The head of a request on a connection that closes after the answer.
QByteArray head_of(const HttpRequest& request) {
    QByteArray target =
        request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/')) target.prepend('/');
    QByteArray head =
        request.method + ' ' + target + " HTTP/1.1\r\nHost: " +
        request.url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() +
        "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(request.body.size()) +
        "\r\n";
    for (const auto& [name, value] : request.headers.asKeyValueRange()) {
        // A header's value may carry a name from the service, which must not start a header.
        if ((name + value).contains('\r') || (name + value).contains('\n')) {
            fail("A header of the request holds a line break.");
        }
        head += name + ": " + value + "\r\n";
    }
    return head + "\r\n";
}

/// Ends a wait that moves too little: nothing, or under `slowest_rate`, over a whole timeout.
class Pace {
public:
    Pace(std::chrono::milliseconds timeout, QEventLoop& loop)
        : timeout_(timeout),
          least_moved_(std::max<qint64>(slowest_rate * timeout.count() / 1000, 1)) {
        QObject::connect(&look_, &QTimer::timeout, &loop, [&] {
            const qint64 window = std::exchange(moved_, 0);
            if (window >= least_moved_) return;
            trickling_ = window > 0;
            loop.exit(wait_over);
        });
        look_.start(timeout);
    }

    void Moved(qint64 count) { moved_ += count; }
    void Answered() { answered_ = true; }

    /// Raises for a wait that `Pace` ended. `all_sent`: whether the whole request has gone out, so
    /// that nothing moves until the server answers.
    [[noreturn]] void Fail(const QString& host, bool all_sent) const {
        const double seconds = static_cast<double>(timeout_.count()) / 1000;
        if (!trickling_ || (!answered_ && all_sent)) {
            fail(QString("%1 did not answer in %2 seconds.").arg(host).arg(seconds));
        }
        fail(QString("The transfer with %1 stayed under 1 KiB a second for %2 seconds.")
                 .arg(host)
                 .arg(seconds));
    }

private:
    std::chrono::milliseconds timeout_;
    qint64 least_moved_;
    qint64 moved_ = 0;  ///< Since the last look.
    bool trickling_ = false;
    bool answered_ = false;  ///< Whether the server has sent any byte at all.
    QTimer look_;
};

/// Runs the steps of a wait, and keeps the first failure until the wait is over: an exception must
/// not travel through Qt's event loop. After a failure no step runs.
class Steps {
public:
    explicit Steps(QEventLoop& loop) : loop_(loop) {}

    void Run(const std::function<void()>& step) {
        if (failure_) return;
        try {
            step();
        } catch (...) {
            failure_ = std::current_exception();
            loop_.exit(wait_over);
        }
    }

    void RaiseAnyFailure() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    QEventLoop& loop_;
    std::exception_ptr failure_;
};

int status_of(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

HttpHeaders headers_of(const QNetworkReply& reply) {
    HttpHeaders headers;
    for (const auto& [name, value] : reply.rawHeaderPairs()) headers.insert(name.toLower(), value);
    return headers;
}

}  // namespace

QJsonObject HttpReply::Json() const {
    return QJsonDocument::fromJson(body).object();
}

HttpClient::HttpClient(std::chrono::milliseconds timeout, bool allow_plain)
    : timeout_(timeout), allow_plain_(allow_plain) {}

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
    Pace pace(timeout_, loop);
    Steps steps(loop);
    const auto guarded = [&](const std::function<void()>& step) { steps.Run(step); };
    const auto drain = [&] {
        guarded([&] {
            const QByteArray bytes = reply->readAll();
            pace.Moved(bytes.size());
            if (request.sink && status_of(*reply) == 200) {
                request.sink(bytes);
            } else if ((result.body += bytes).size() > max_body_size) {
                fail(QString("The answer from %1 is too long.").arg(host));
            }
        });
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        pace.Answered();
        if (request.head && status_of(*reply) == 200) {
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
    if (result.status < 400 && reply->error() != QNetworkReply::NoError) {
        fail(QString("The connection to %1 failed: %2")
                 .arg(host, refusal.isEmpty() ? reply->errorString() : refusal));
    }
    result.headers = headers_of(*reply);
    return result;
}

HttpReply HttpClient::Transmit(const HttpRequest& request) {
    RequireSendable(request);
    const QString host = request.url.host();
    const QByteArray head = head_of(request);
    const qint64 total = head.size() + request.body.size();
    // So much waits in the socket at most: the kernel takes it in large writes, and memory holds
    // the body once.
    constexpr qint64 ahead = 1 << 20;

    QSslSocket socket;
    socket.setProxy(proxy_for(request.url));
    ReplyReader reader(host, max_body_size);
    qint64 queued = 0;
    qint64 written = 0;
    bool complete = false;
    bool broken = false;
    QEventLoop loop;
    Pace pace(timeout_, loop);
    Steps steps(loop);
    const auto guarded = [&](const std::function<void()>& step) {
        if (!complete) steps.Run(step);
    };
    const auto feed = [&] {
        while (queued < total && socket.bytesToWrite() < ahead) {
            const QByteArrayView rest =
                queued < head.size() ? QByteArrayView(head).sliced(queued)
                                     : QByteArrayView(request.body).sliced(queued - head.size());
            const qint64 count = socket.write(rest.data(), std::min<qint64>(rest.size(), ahead));
            if (count <= 0) return;
            queued += count;
        }
    };
    QObject::connect(
        &socket, request.url.scheme() == "https" ? &QSslSocket::encrypted : &QSslSocket::connected,
        &loop, feed);
    QObject::connect(&socket, &QSslSocket::bytesWritten, &loop, [&](qint64 count) {
        pace.Moved(count);
        written += count;
        const qint64 sent = std::clamp<qint64>(written - head.size(), 0, request.body.size());
        if (request.sent && sent > 0) guarded([&] { request.sent(sent); });
        feed();
    });
    QObject::connect(&socket, &QSslSocket::readyRead, &loop, [&] {
        pace.Answered();
        guarded([&] {
            const QByteArray bytes = socket.readAll();
            pace.Moved(bytes.size());
            if (reader.Take(bytes)) {
                complete = true;
                loop.exit(wait_over);
            }
        });
    });
    QObject::connect(&socket, &QSslSocket::disconnected, &loop, [&] {
        guarded([&] {
            reader.Take(socket.readAll());
            complete = reader.Closed();
        });
        broken = !complete;
        loop.exit(wait_over);
    });
    QObject::connect(&socket, &QSslSocket::errorOccurred, &loop,
                     [&](QAbstractSocket::SocketError error) {
                         // A server may answer, and close, before it has read the whole request.
                         if (error == QAbstractSocket::RemoteHostClosedError) return;
                         broken = true;
                         loop.exit(wait_over);
                     });
    const quint16 port = request.url.port(request.url.scheme() == "https" ? 443 : 80);
    if (request.url.scheme() == "https") {
        socket.connectToHostEncrypted(host, port);
    } else {
        socket.connectToHost(host, port);
    }
    Wait(loop);

    steps.RaiseAnyFailure();
    if (complete) return std::move(reader.Reply());
    if (!broken) pace.Fail(host, written == total);
    // Once anything has gone out, the service may have carried the request out, unless it has
    // said otherwise before the answer broke off.
    const bool refused = reader.Started() && !reader.Reply().Succeeded();
    if (written > 0 && !request.repeatable && !refused) {
        throw ECloudReplyLost(QString("The connection to %1 broke before its answer was whole.")
                                  .arg(host)
                                  .toStdString());
    }
    fail(QString("The connection to %1 failed: %2").arg(host, socket.errorString()));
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
