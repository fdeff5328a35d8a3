#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

/// The messages of docs/network.md, as values and as bytes.
namespace vexlo::tethering::wire {

constexpr qint64 max_datagram_size = 1200;
constexpr qint64 max_line_size = 64 << 10;
/// A description may hold the information text of a page, with a whole ciphertext that was pasted
/// into it: up to 64 MiB, the most that a receiver takes, behind a kind and a peer's name.
constexpr qint64 max_description_size = (64 << 20) + max_line_size;

/// Datagram: who is there? `nonce` is drawn afresh for every search.
struct Search {
    QString nonce;
};

/// Datagram: the answer to `Search`, with its `nonce`.
struct Here {
    QString manager;
    QString text;
    quint16 port;
    bool needs_password;
    QString nonce;
};

/// Asks the manager with this identifier for its `Profiles`.
struct Pair {
    QString manager;
};

struct Profile {
    QString identifier;
    QString text;
};
using Profiles = QList<Profile>;

/// Asks a profile to take a description and a stream of so many bytes.
struct Offer {
    QString profile;
    qint64 description_size;
    qint64 stream_size;
};

/// The answer to `Offer`: the bytes may follow.
struct Ready {};

/// All the bytes have arrived and will be delivered.
struct Taken {};

using Message = std::variant<Search, Here, Pair, Profiles, Offer, Ready, Taken>;

/// One line, with its line feed.
[[nodiscard]] QByteArray encode(const Message& message);

/// Nothing, unless `line` is a message of this version with every field present and in range.
[[nodiscard]] std::optional<Message> decode(const QByteArray& line);

[[nodiscard]] QString new_identifier();

}  // namespace vexlo::tethering::wire
