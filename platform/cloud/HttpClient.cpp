#include "platform/cloud/HttpClient.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <algorithm>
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

/// A body that cannot be read twice. When a connection closes before the answer, Qt sends the
/// request again by itself, which would make a second folder or file; with this body it gives up
/// instead.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(ReadOnly); }

    [[nodiscard]] bool isSequential() const override { return true; }
    bool reset() override { return false; }
    [[nodiscard]] qint64 bytesAvailable() const override {
        return bytes_.size() - read_ + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 most) override {
        const qint64 count = std::min(most, bytes_.size() - read_);
        if (count == 0) return -1;  // The end, to Qt.
        std::copy_n(bytes_.constData() + read_, count, data);
        read_ += count;
        return count;
    }
    qint64 writeData(const char* /*data*/, qint64 /*count*/) override { return -1; }

private:
    QByteArray bytes_;
    qint64 read_ = 0;
};

QNetworkReply* start(QNetworkAccessManager& network, const HttpRequest& request,
                     std::unique_ptr<QIODevice>& body) {
    QNetworkRequest head = to_network_request(request);
    if (request.method == "GET") return network.get(head);
    if (!request.repeatable) {
        head.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        head.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        body = std::make_unique<OneShotBody>(request.body);
        return network.sendCustomRequest(head, request.method, body.get());
    }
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

HttpHeaders headers_of(const QNetworkReply& reply) {
    HttpHeaders headers;
    for (const auto& [name, value] : reply.rawHeaderPairs()) headers.insert(name.toLower(), value);
    return headers;
}

/// Whether the connection broke after the request may have gone out, and before an answer.
bool is_lost(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::RemoteHostClosedError ||
           error == QNetworkReply::ContentReSendError;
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
    std::unique_ptr<QIODevice> body;  // Outlives the reply, which reads it.
    const std::unique_ptr<QNetworkReply> reply(start(*network_, request, body));
    reply->setReadBufferSize(read_buffer_size);

    HttpReply result;
    std::exception_ptr failure;  // An exception must not travel through Qt's event loop.
    // What has moved since the last look, and what a look requires.
    qint64 moved = 0;
    qint64 uploaded = 0;
    bool answered = false;  // Whether the server has sent any byte at all.
    const qint64 least_moved = slowest_rate * timeout_.count() / 1000;
    bool trickling = false;
    QTimer look;
    QEventLoop loop;
    const auto stop = [&] { loop.exit(wait_over); };
    const auto guarded = [&](const std::function<void()>& step) {
        if (failure) return;
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
            stop();
        }
    };
    const auto drain = [&] {
        guarded([&] {
            const QByteArray bytes = reply->readAll();
            moved += bytes.size();
            if (request.sink && status_of(*reply) == 200) {
                request.sink(bytes);
            } else if ((result.body += bytes).size() > max_body_size) {
                fail(QString("The answer from %1 is too long.").arg(host));
            }
        });
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        answered = true;
        if (request.head && status_of(*reply) == 200) {
            guarded([&] { request.head(headers_of(*reply)); });
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        answered = true;
        drain();
    });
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
        const double seconds = static_cast<double>(timeout_.count()) / 1000;
        // A request that has all gone out moves nothing more until the server answers.
        const bool all_sent = uploaded == request.body.size();
        if (!trickling || (!answered && all_sent)) {
            fail(QString("%1 did not answer in %2 seconds.").arg(host).arg(seconds));
        }
        fail(QString("The transfer with %1 stayed under 1 KiB a second for %2 seconds.")
                 .arg(host)
                 .arg(seconds));
    }
    result.status = status_of(*reply);
    const QNetworkReply::NetworkError error = reply->error();
    if (result.status == 0 && !request.repeatable && is_lost(error)) {
        throw ECloudReplyLost(
            QString("The connection to %1 broke before it answered.").arg(host).toStdString());
    }
    // Qt would rewind a body that cannot be read twice for a redirect, which is not followed here:
    // the answer has come all the same.
    const bool answered_all_the_same =
        error == QNetworkReply::ContentReSendError && result.status != 0;
    if (result.status < 400 && error != QNetworkReply::NoError && !answered_all_the_same) {
        fail(QString("The connection to %1 failed: %2").arg(host, reply->errorString()));
    }
    result.headers = headers_of(*reply);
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
