#pragma once

#include <QEventLoop>
#include <QSslSocket>

#include "platform/cloud/ReplyReader.h"
#include "platform/cloud/Waiting.h"

namespace vexlo {

/// One request on a connection of the client's own, and its answer: the body goes out at the pace
/// of the link, a megabyte ahead at most, and the answer is read by a `ReplyReader`. Each event of
/// the socket has a member here; a transmission ends once, in one `End`.
class Transmission {
public:
    enum class End {
        none,      ///< Still under way, or ended by the pace, an abort or a failed step.
        answered,  ///< The whole answer has arrived.
        broken,    ///< The connection closed, or failed, before the whole answer.
    };

    /// `socket` is connected already when `reused`. Raises on a header that holds a line break.
    Transmission(QSslSocket& socket, bool reused, const HttpRequest& request, qsizetype max_body,
                 QEventLoop& loop, Pace& pace, Steps& steps);

    [[nodiscard]] End Ended() const { return end_; }
    /// Whether the connection was made, or had been: a break before that is no break of a
    /// request.
    [[nodiscard]] bool Connected() const { return connected_; }
    [[nodiscard]] qint64 Written() const { return written_; }
    [[nodiscard]] bool AllWritten() const { return written_ == head_.size() + body_.size(); }
    /// Whether the answer could not be read: it is no HTTP, or too long.
    [[nodiscard]] bool Unreadable() const { return unreadable_; }
    [[nodiscard]] ReplyReader& Reader() { return reader_; }

private:
    void OnConnected();
    void OnWritten(qint64 count);
    void OnReadable();
    void OnClosed();
    void OnError(QAbstractSocket::SocketError error);

    /// Hands the socket what is next, as far as it takes it.
    void Feed();
    void Finish(End end);

    QSslSocket& socket_;
    const HttpRequest& request_;
    const QByteArray head_;
    const QByteArray& body_;
    QEventLoop& loop_;
    Pace& pace_;
    Steps& steps_;
    ReplyReader reader_;
    End end_ = End::none;
    bool connected_;
    bool unreadable_ = false;
    qint64 queued_ = 0;   ///< Of the head and the body, handed to the socket.
    qint64 written_ = 0;  ///< Of those, gone out.
};

}  // namespace vexlo
