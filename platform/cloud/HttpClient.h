#pragma once

#include <QJsonObject>
#include <QMap>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

#include "crypto/base/Exception.h"

class QEventLoop;
class QNetworkAccessManager;
class QSslSocket;

namespace vexlo {

class PaceClock;

/// An operation that the user gave up, by disconnecting or by leaving the program.
class ECloudAborted : public Exception {
public:
    ECloudAborted() : Exception("The cloud operation was stopped.") {}
};

/// A request that was sent, and may have been carried out, but whose answer never came whole or
/// could not be read. It is not sent again.
class ECloudReplyLost : public Exception {
public:
    using Exception::Exception;
};

/// A connection that broke before the answer to a request that may be sent again: one that is
/// `repeatable`, or of which nothing went out.
class ECloudBroken : public Exception {
public:
    using Exception::Exception;
};

using ByteSink = std::function<void(const QByteArray&)>;
using HttpHeaders = QMap<QByteArray, QByteArray>;  ///< By name in lower case, in a reply.

struct HttpRequest {
    QByteArray method;
    QUrl url;
    QMap<QByteArray, QByteArray> headers = {};
    QByteArray body = {};
    /// False for a signed address, which is its own credential and must not be shown the token.
    bool needs_token = true;
    /// Whether it does no harm to send this again when the service may have carried it out: a
    /// server error or a broken connection then repeats it. Where the answer to one that is not is
    /// lost, `ECloudReplyLost` says so, and it is never sent twice.
    bool repeatable = method != "POST";
    /// Whether it is a piece of an upload session that does not complete the file, which the
    /// session can tell was taken or not. It may go on the connection of the request before, as
    /// a `repeatable` one does; any other goes on a new connection, whose closing cannot be
    /// taken for that of a connection that its server had given up.
    bool piece_of_session = false;
    /// Is told how many bytes of the body have gone out.
    std::function<void(qint64)> sent = {};
    /// Takes the body of a "200 OK" piece by piece, in place of `HttpReply::body`. May raise.
    ByteSink sink = {};
    /// Sees the headers of a "200 OK" whose body goes to `sink`, before any of that body. May
    /// raise.
    std::function<void(const HttpHeaders&)> head = {};
};

struct HttpReply {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    [[nodiscard]] bool Succeeded() const { return status / 100 == 2; }
    /// Empty when the body is no JSON object.
    [[nodiscard]] QJsonObject Json() const;
};

/// Synchronous HTTP. The thread handles its events while a call waits, so that the window stays
/// alive and can `Abort` it.
class HttpClient {
public:
    /// A transfer fails when, over any `timeout` of `clock`, it is silent or moves under 1 KiB a
    /// second. Plain HTTP is refused unless `allow_plain`.
    HttpClient(std::chrono::milliseconds timeout, bool allow_plain, PaceClock* clock = nullptr);
    ~HttpClient();

    /// Gives the reply, whatever its status, and raises when the connection fails: with
    /// `ECloudReplyLost` where a request that is not `repeatable` may have been carried out, and
    /// with `ECloudBroken` where a connection broke and the request may be sent again.
    /// A GET follows redirects, leaving "Authorization" behind when they lead to another origin.
    [[nodiscard]] HttpReply Send(HttpRequest request);

    void Pause(std::chrono::milliseconds time);

    /// Makes the call that is waiting, if there is one, raise `ECloudAborted`.
    void Abort();

private:
    void RequireSendable(const HttpRequest& request) const;
    /// Through Qt.
    HttpReply Exchange(const HttpRequest& request);
    /// On a connection of its own, which carries the body at the pace of the link: that of the
    /// request before, where `HttpRequest::piece_of_session` or `repeatable` allows it.
    HttpReply Transmit(const HttpRequest& request);
    /// Tells in `reused` whether it went on a kept connection.
    HttpReply TransmitOnce(const HttpRequest& request, bool reuse, bool& reused);
    void Wait(QEventLoop& loop);

    std::chrono::milliseconds timeout_;
    bool allow_plain_;
    PaceClock& clock_;
    std::unique_ptr<QNetworkAccessManager> network_;  ///< Made at first use: it is slow to start.
    /// The connection of the last answer, while its server keeps it open, and the origin and
    /// proxy that it leads to.
    std::unique_ptr<QSslSocket> kept_;
    QString kept_for_;
    QEventLoop* waiting_ = nullptr;
    bool aborted_ = false;
};

}  // namespace vexlo
