#include "platform/cloud/Transmission.h"

#include <algorithm>

#include "platform/conversions.h"

namespace vexlo {
namespace {

/// So much waits in the socket at most: the kernel takes it in large writes, and memory holds the
/// body once.
constexpr qint64 ahead = 1 << 20;

/// The head of a request. The connection stays open for the next, unless the server closes it.
QByteArray head_of(const HttpRequest& request) {
    QByteArray target =
        request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!target.startsWith('/')) target.prepend('/');
    // Without "Accept-Encoding", the server may choose any encoding; the body is read as it is.
    QByteArray head =
        request.method + ' ' + target + " HTTP/1.1\r\nHost: " +
        request.url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() +
        "\r\nAccept-Encoding: identity\r\nContent-Length: " +
        QByteArray::number(request.body.size()) + "\r\n";
    for (const auto& [name, value] : request.headers.asKeyValueRange()) {
        // A header's value may carry a name from the service, which must not start a header.
        if ((name + value).contains('\r') || (name + value).contains('\n')) {
            fail("A header of the request holds a line break.");
        }
        head += name + ": " + value + "\r\n";
    }
    return head + "\r\n";
}

}  // namespace

Transmission::Transmission(QSslSocket& socket, bool reused, const HttpRequest& request,
                           qsizetype max_body, QEventLoop& loop, Pace& pace, Steps& steps)
    : socket_(socket),
      request_(request),
      head_(head_of(request)),
      body_(request.body),
      loop_(loop),
      pace_(pace),
      steps_(steps),
      reader_(request.url.host(), max_body),
      connected_(reused) {
    reader_.DeliverTo(request.head, request.sink);
    // The loop is the context: these end with the wait, and a kept socket tells nobody.
    QObject::connect(
        &socket, request.url.scheme() == "https" ? &QSslSocket::encrypted : &QSslSocket::connected,
        &loop, [this] { OnConnected(); });
    QObject::connect(&socket, &QSslSocket::bytesWritten, &loop,
                     [this](qint64 count) { OnWritten(count); });
    QObject::connect(&socket, &QSslSocket::readyRead, &loop, [this] { OnReadable(); });
    QObject::connect(&socket, &QSslSocket::disconnected, &loop, [this] { OnClosed(); });
    QObject::connect(&socket, &QSslSocket::errorOccurred, &loop,
                     [this](QAbstractSocket::SocketError error) { OnError(error); });
    if (reused) Feed();
}

void Transmission::OnConnected() {
    connected_ = true;
    Feed();
}

void Transmission::OnWritten(qint64 count) {
    if (end_ != End::none) return;
    pace_.Moved(count);
    written_ += count;
    const qint64 sent = std::clamp<qint64>(written_ - head_.size(), 0, body_.size());
    if (request_.sent && sent > 0) steps_.Run([&] { request_.sent(sent); });
    Feed();
}

void Transmission::OnReadable() {
    if (end_ != End::none) return;
    pace_.Answered();
    steps_.Run([&] {
        const QByteArray bytes = socket_.readAll();
        pace_.Moved(bytes.size());
        try {
            if (reader_.Take(bytes)) Finish(End::answered);
        } catch (...) {
            unreadable_ = true;
            throw;
        }
    });
}

void Transmission::OnClosed() {
    if (end_ != End::none) return;
    steps_.Run([&] {
        try {
            reader_.Take(socket_.readAll());
        } catch (...) {
            unreadable_ = true;
            throw;
        }
    });
    Finish(!steps_.Failed() && reader_.Closed() ? End::answered : End::broken);
}

void Transmission::OnError(QAbstractSocket::SocketError error) {
    // A server may answer, and close, before it has read the whole request.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    Finish(End::broken);
}

void Transmission::Feed() {
    if (end_ != End::none) return;
    while (queued_ < head_.size() + body_.size() && socket_.bytesToWrite() < ahead) {
        const QByteArrayView rest = queued_ < head_.size()
                                        ? QByteArrayView(head_).sliced(queued_)
                                        : QByteArrayView(body_).sliced(queued_ - head_.size());
        const qint64 count = socket_.write(rest.data(), std::min<qint64>(rest.size(), ahead));
        if (count <= 0) return;
        queued_ += count;
    }
}

void Transmission::Finish(End end) {
    if (end_ != End::none) return;
    end_ = end;
    loop_.exit(wait_over);
}

}  // namespace vexlo
