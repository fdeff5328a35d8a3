#pragma once

#include <QHostAddress>
#include <QIODevice>
#include <QString>
#include <memory>

/// What the tethering layer knows of peers. Every text in here is the peer's own word.
namespace vexlo {

/// A manager that answered a search.
struct TTetheringManagerInfo {
    QString ManagerIdentifier;
    QString ManagerText;
    QHostAddress Address;
    quint16 Port = 0;
    bool NeedsPassword = false;
    /// Other hosts that answered the same search with this identifier, a few at most: all but one
    /// of them are impostors, and perhaps the one that was listed.
    QList<QHostAddress> OtherAddresses{};

    bool operator==(const TTetheringManagerInfo&) const = default;
};

/// A profile of a paired manager.
struct TTetheringProfileInfo {
    QString ManagerIdentifier;
    QString ProfileIdentifier;
    QString ProfileText;

    bool operator==(const TTetheringProfileInfo&) const = default;
};

/// A message that has arrived whole.
struct TRemoteResource {
    /// The sender's description.
    QString Hint;
    /// The sender's stream: open, seekable and at its start. Its storage goes with the last copy.
    std::shared_ptr<QIODevice> Value;
    /// Where the message came from: the one thing about its sender that is not the sender's word.
    QHostAddress Sender;
};

}  // namespace vexlo
