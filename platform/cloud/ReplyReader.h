#pragma once

#include "platform/cloud/HttpClient.h"

namespace vexlo {

/// An HTTP/1.1 answer, read as its bytes arrive on a connection that carries no other: a body
/// ends at its length, at the last of its chunks, or where the connection closes. Raises on what is
/// malformed or too large, with messages that name `host`.
class ReplyReader {
public:
    ReplyReader(QString host, qsizetype max_body_size);

    /// Hands the headers of a "200 OK" to `head`, and its body to `sink` as it arrives, in place
    /// of `HttpReply::body`, as `HttpRequest` says.
    void DeliverTo(std::function<void(const HttpHeaders&)> head, ByteSink sink) {
        head_ = std::move(head);
        sink_ = std::move(sink);
    }

    /// Takes bytes that arrived. Whether the answer is complete.
    bool Take(QByteArrayView bytes);
    /// Whether the connection, now closed, brought a whole answer.
    bool Closed();

    /// Whether the status line and headers of the answer, past any interim one, have arrived.
    [[nodiscard]] bool Started() const { return stage_ != Stage::head; }
    /// Whether `head` or `sink` have been handed anything, which must not come to them twice.
    [[nodiscard]] bool Handed() const { return handed_; }
    /// Whether the connection may carry another request: the answer is whole, ended where its
    /// length or its chunks say, nothing follows it, and the server does not close.
    [[nodiscard]] bool KeepsConnection() const;
    [[nodiscard]] HttpReply& Reply() { return reply_; }

private:
    enum class Stage { head, by_length, chunk_size, chunk, chunk_end, trailers, until_close, done };

    void TakeHead(qsizetype end);
    /// Moves the body on from `pending_` as far as it can.
    void TakeBody();
    void AddToBody(QByteArrayView bytes);
    /// Whether the body goes to `sink_`.
    [[nodiscard]] bool Sunk() const;
    /// The next line of `pending_`, or nothing while it is incomplete.
    std::optional<QByteArray> NextLine();
    [[noreturn]] void Malformed() const;
    [[noreturn]] void TooLong() const;

    QString host_;
    qsizetype max_body_size_;
    Stage stage_ = Stage::head;
    QByteArray pending_;        ///< What has arrived and is not taken yet.
    qsizetype scanned_ = 0;     ///< Of `pending_`, for the end of a head.
    qsizetype head_bytes_ = 0;  ///< Of every head, interim ones and the trailers included.
    qint64 left_ = 0;           ///< Of the body, or of the chunk.
    bool handed_ = false;
    bool persistent_ = false;  ///< Whether the server said it would keep the connection.
    std::function<void(const HttpHeaders&)> head_;
    ByteSink sink_;
    HttpReply reply_;
};

}  // namespace vexlo
