#include "platform/cloud/HttpClient.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <exception>
#include <utility>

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
    if (!request.body.isEmpty()) {
        return network.sendCustomRequest(head, request.method, request.body);
    }
    // Given a body, even an empty one, Qt ignores the limit on its read buffer, and a download
    // that is asked for with a POST would pile up in memory.
    head.setHeader(QNetworkRequest::ContentLengthHeader, 0);
    return network.sendCustomRequest(head, request.method);
}

int status_of(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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
        HttpReply reply = Exchange(request);
        const bool redirected = request.method == "GET" && reply.status / 100 == 3 &&
                                reply.headers.contains("location");
        if (!redirected || redirects == max_redirects) return reply;

        const QUrl target = request.url.resolved(QUrl::fromEncoded(reply.headers["location"]));
        if (!wire::same_origin(target, request.url)) request.headers.remove("Authorization");
        request.url = target;
    }
}

HttpReply HttpClient::Exchange(const HttpRequest& request) {
    // Messages name the host alone: the rest of an address may be a secret.
    const QString host = request.url.host();
    if (request.url.scheme() != "https" && !(allow_plain_ && request.url.scheme() == "http")) {
        fail("The cloud service named an address that is not secure.");
    }
    if (waiting_) fail("Another cloud operation is still running.");
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    const std::unique_ptr<QNetworkReply> reply(start(*network_, request));
    reply->setReadBufferSize(read_buffer_size);

    HttpReply result;
    std::exception_ptr failure;  // An exception must not travel through Qt's event loop.
    // What has moved since the last look, and what a look requires.
    qint64 moved = 0;
    qint64 uploaded = 0;
    const qint64 least_moved = slowest_rate * timeout_.count() / 1000;
    bool trickling = false;
    QTimer look;
    QEventLoop loop;
    const auto stop = [&] { loop.exit(wait_over); };
    const auto drain = [&] {
        if (failure) return;
        try {
            const QByteArray bytes = reply->readAll();
            moved += bytes.size();
            if (request.sink && status_of(*reply) == 200) {
                request.sink(bytes);
            } else if ((result.body += bytes).size() > max_body_size) {
                fail(QString("The answer from %1 is too long.").arg(host));
            }
        } catch (...) {
            failure = std::current_exception();
            stop();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop, [&](qint64 count) {
        moved += count - std::exchange(uploaded, count);
        if (request.sent && count > 0) request.sent(count);
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, stop);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        const qint64 window = std::exchange(moved, 0);
        if (window >= std::max<qint64>(least_moved, 1)) return;
        trickling = window > 0;
        stop();
    });
    look.start(timeout_);
    Wait(loop);

    if (reply->bytesAvailable() > 0) drain();
    if (failure) std::rethrow_exception(failure);
    if (!reply->isFinished()) {
        if (!trickling) fail(QString("%1 did not answer in time.").arg(host));
        fail(QString("The transfer with %1 stayed under 1 KiB a second for %2 seconds.")
                 .arg(host)
                 .arg(static_cast<double>(timeout_.count()) / 1000));
    }
    result.status = status_of(*reply);
    if (result.status < 400 && reply->error() != QNetworkReply::NoError) {
        fail(QString("The connection to %1 failed: %2").arg(host, reply->errorString()));
    }
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        result.headers.insert(name.toLower(), value);
    }
    return result;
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
