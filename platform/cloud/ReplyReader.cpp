#include "platform/cloud/ReplyReader.h"

#include "platform/conversions.h"

namespace vexlo {
namespace {

/// Far above any head that a service sends, and any line of a chunked body.
constexpr qsizetype max_head_size = 64 << 10;

}  // namespace

ReplyReader::ReplyReader(QString host, qsizetype max_body_size)
    : host_(std::move(host)), max_body_size_(max_body_size) {}

bool ReplyReader::Take(QByteArrayView bytes) {
    if (stage_ == Stage::done) return true;
    pending_ += bytes;
    if (stage_ == Stage::head) {
        const qsizetype end = pending_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (pending_.size() > max_head_size) Malformed();
            return false;
        }
        TakeHead(end);
    }
    TakeBody();
    return stage_ == Stage::done;
}

bool ReplyReader::Closed() {
    if (stage_ == Stage::until_close) stage_ = Stage::done;
    return stage_ == Stage::done;
}

void ReplyReader::TakeHead(qsizetype end) {
    QList<QByteArray> lines = pending_.first(end).split('\n');
    pending_.remove(0, end + 4);
    const QList<QByteArray> status = lines.takeFirst().trimmed().split(' ');
    bool number = false;
    reply_.status = status.value(1).toInt(&number);
    if (!status[0].startsWith("HTTP/1.") || !number || reply_.status < 100) Malformed();
    for (const QByteArray& line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) Malformed();
        const QByteArray name = line.first(colon).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        QByteArray& held = reply_.headers[name];
        held = held.isEmpty() ? value : held + ", " + value;
    }

    // An interim answer, which a request that asked for none should not get, says nothing.
    if (reply_.status / 100 == 1) Malformed();
    const bool no_body = reply_.status == 204 || reply_.status == 304;
    bool length_given = false;
    left_ = reply_.headers.value("content-length").toLongLong(&length_given);
    if (reply_.headers.value("transfer-encoding").toLower().contains("chunked")) {
        stage_ = Stage::chunk_size;
    } else if (no_body || (length_given && left_ == 0)) {
        stage_ = Stage::done;
    } else if (length_given) {
        if (left_ < 0 || left_ > max_body_size_) Malformed();
        stage_ = Stage::by_length;
    } else {
        stage_ = Stage::until_close;
    }
}

void ReplyReader::TakeBody() {
    while (true) {
        switch (stage_) {
            case Stage::head:
            case Stage::done: return;
            case Stage::until_close:
                AddToBody(pending_);
                pending_.clear();
                return;
            case Stage::by_length:
            case Stage::chunk: {
                const qsizetype count = std::min<qint64>(left_, pending_.size());
                AddToBody(QByteArrayView(pending_).first(count));
                pending_.remove(0, count);
                if ((left_ -= count) > 0) return;
                stage_ = stage_ == Stage::chunk ? Stage::chunk_end : Stage::done;
                break;
            }
            case Stage::chunk_size: {
                const auto line = NextLine();
                if (!line) return;
                bool number = false;
                left_ = line->split(';').first().trimmed().toLongLong(&number, 16);
                if (!number || left_ < 0 || left_ > max_body_size_) Malformed();
                stage_ = left_ == 0 ? Stage::trailers : Stage::chunk;
                break;
            }
            case Stage::chunk_end: {
                const auto line = NextLine();
                if (!line) return;
                if (!line->isEmpty()) Malformed();
                stage_ = Stage::chunk_size;
                break;
            }
            case Stage::trailers: {
                const auto line = NextLine();
                if (!line) return;
                if (line->isEmpty()) stage_ = Stage::done;
                break;
            }
        }
    }
}

void ReplyReader::AddToBody(QByteArrayView bytes) {
    if (reply_.body.size() + bytes.size() > max_body_size_) {
        fail(QString("The answer from %1 is too long.").arg(host_));
    }
    reply_.body += bytes;
}

std::optional<QByteArray> ReplyReader::NextLine() {
    const qsizetype end = pending_.indexOf("\r\n");
    if (end < 0) {
        if (pending_.size() > max_head_size) Malformed();
        return std::nullopt;
    }
    QByteArray line = pending_.first(end);
    pending_.remove(0, end + 2);
    return line;
}

void ReplyReader::Malformed() const {
    fail(QString("The answer from %1 is not HTTP.").arg(host_));
}

}  // namespace vexlo
