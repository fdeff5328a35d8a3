/*
 * Parses an HTTP/1 answer bit by bit, however its bytes are cut up on arrival. Unused bytes wait
 * in `pending_` and `stage_` holds the place reached, so `Take` can stop anywhere and go on with
 * the next piece. The head decides how the body ends: after a length, after a last chunk, or when
 * the connection closes, which has to be told through `Closed`. The body of a 200 goes to the sink
 * if there is one; any other is gathered in the reply, up to a limit.
 */
#include "platform/cloud/ReplyReader.h"

#include <algorithm>

#include "platform/conversions.h"

namespace vexlo {
namespace {

/// Far above any head that a service sends, and any line of a chunked body.
constexpr qsizetype max_head_size = 64 << 10;

}  // namespace

ReplyReader::ReplyReader(QString host, qsizetype max_body_size)
    : host_(std::move(host)), max_body_size_(max_body_size) {}

bool ReplyReader::Take(QByteArrayView bytes) {
    if (stage_ == Stage::done) {
        // Bytes past the answer leave the connection in no state for another.
        pending_ += bytes;
        return true;
    }
    pending_ += bytes;
    while (stage_ == Stage::head) {
        // From where the last look stopped, less what may be the start of the end.
        const qsizetype end = pending_.indexOf("\r\n\r\n", std::max<qsizetype>(scanned_ - 3, 0));
        if (end < 0) {
            scanned_ = pending_.size();
            // Checked before the end is found too, so that a head without an end cannot fill the
            // memory.
            if (head_bytes_ + pending_.size() > max_head_size) TooLong();
            return false;
        }
        // Adds up over interim answers, so an endless run of them reaches the limit as well.
        head_bytes_ += end + 4;
        if (head_bytes_ > max_head_size) TooLong();
        scanned_ = 0;
        TakeHead(end);
    }
    TakeBody();
    return stage_ == Stage::done;
}

// The close completes only a body that was to last until then. In any other unfinished stage the
// answer was cut short, and the result is false.
bool ReplyReader::Closed() {
    if (stage_ == Stage::until_close) stage_ = Stage::done;
    persistent_ = false;
    return stage_ == Stage::done;
}

bool ReplyReader::KeepsConnection() const {
    return stage_ == Stage::done && persistent_ && pending_.isEmpty();
}

void ReplyReader::TakeHead(qsizetype end) {
    QList<QByteArray> lines = pending_.first(end).split('\n');
    pending_.remove(0, end + 4);
    const QList<QByteArray> status = lines.takeFirst().trimmed().split(' ');
    bool number = false;
    // For "HTTP/1.1 200 OK" this reads 200; a missing second word gives no number, and is refused
    // below.
    reply_.status = status.value(1).toInt(&number);
    if (!status[0].startsWith("HTTP/1.") || !number || reply_.status < 100) Malformed();
    // A line that starts with a blank goes on with the header before, as if it were a space.
    QList<QByteArray> fields;
    for (const QByteArray& line : std::as_const(lines)) {
        const bool folded = line.startsWith(' ') || line.startsWith('\t');
        if (folded && fields.isEmpty()) Malformed();
        if (folded) {
            fields.last() = fields.last().trimmed() + ' ' + line.trimmed();
        } else {
            fields.append(line);
        }
    }
    for (const QByteArray& line : std::as_const(fields)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) Malformed();
        const QByteArray name = line.first(colon).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        // A header that is repeated becomes one list: two lines "Content-Length: 5" are held as
        // "5, 5", which the check of the lengths below takes apart again.
        QByteArray& held = reply_.headers[name];
        held = held.isEmpty() ? value : held + ", " + value;
    }
    const QList<QByteArray> connection = reply_.headers.value("connection").toLower().split(',');
    persistent_ =
        status[0] == "HTTP/1.1" && std::ranges::none_of(connection, [](const QByteArray& option) {
            return option.trimmed() == "close";
        });

    // An interim answer says nothing of the outcome, and the answer follows. Nothing here asks to
    // switch protocols.
    if (reply_.status == 101) Malformed();
    if (reply_.status / 100 == 1) {
        // `stage_` stays at the head, so the loop in `Take` goes on to look for the next one.
        reply_ = {};
        return;
    }
    if (head_ && reply_.status == 200) {
        // Set before the call, so that it holds even if `head_` raises.
        handed_ = true;
        head_(reply_.headers);
    }
    const bool no_body = reply_.status == 204 || reply_.status == 304;
    bool length_given = false;
    // One length, maybe given more than once; two different ones leave the end of the body open.
    const QList<QByteArray> lengths = reply_.headers.value("content-length").split(',');
    left_ = lengths.first().trimmed().toLongLong(&length_given);
    if (std::ranges::any_of(lengths, [&](const QByteArray& length) {
            return length.trimmed() != lengths.first().trimmed();
        })) {
        Malformed();
    }
    // Looked at before the length, since chunks carry their own sizes and `left_` is then set anew
    // for each.
    if (reply_.headers.value("transfer-encoding").toLower().contains("chunked")) {
        stage_ = Stage::chunk_size;
    } else if (no_body || (length_given && left_ == 0)) {
        stage_ = Stage::done;
    } else if (length_given) {
        if (left_ < 0) Malformed();
        // A body that goes to the sink is not held here, so its size has no limit.
        if (left_ > max_body_size_ && !Sunk()) TooLong();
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
                // With 10 bytes left and 4 pending, it takes 4 and returns to wait for 6. With 12
                // pending, 2 stay behind: in a chunk they are its line end, after a whole body
                // they keep the connection from being used again.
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
                // The size is hexadecimal, and what follows a semicolon is ignored: "1a;x=y" gives
                // 26.
                left_ = line->split(';').first().trimmed().toLongLong(&number, 16);
                if (!number || left_ < 0 || (left_ > max_body_size_ && !Sunk())) Malformed();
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
                // They count as the head does, or they would never end.
                head_bytes_ += line->size() + 2;
                if (head_bytes_ > max_head_size) TooLong();
                // An empty line ends the answer, so "0", a line end and another line end complete
                // a body without trailers.
                if (line->isEmpty()) stage_ = Stage::done;
                break;
            }
        }
    }
}

void ReplyReader::AddToBody(QByteArrayView bytes) {
    if (Sunk()) {
        handed_ = true;
        return sink_(bytes.toByteArray());
    }
    // Bounds the sum, as many chunks may each be within the limit.
    if (reply_.body.size() + bytes.size() > max_body_size_) TooLong();
    reply_.body += bytes;
}

// The body of an error stays in the reply even where a sink is set, so the sink gets nothing but
// the content asked for.
bool ReplyReader::Sunk() const {
    return sink_ && reply_.status == 200;
}

// Null means that the line is not whole yet: nothing is consumed, and the same stage asks again
// when more bytes have come. An empty line is a result of its own.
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

void ReplyReader::TooLong() const {
    fail(QString("The answer from %1 is too long.").arg(host_));
}

}  // namespace vexlo
