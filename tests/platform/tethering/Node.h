#pragma once

#include <gmock/gmock.h>

#include "platform/tethering/TetheringAppProfile.h"
#include "tests/support/LoopbackNetwork.h"
#include "tests/support/qt_printers.h"

namespace vexlo::test {

/// Runs the event loop until `condition` holds. False if it still does not after a long time.
[[nodiscard]] bool eventually(const std::function<bool()>& condition);

/// An enabled manager with one enabled profile, both named `name`, and a note of every event.
struct Node {
    Node(const TetheringSettings& settings, const QString& name);

    /// A whole search.
    QList<TTetheringManagerInfo> Discover();
    /// A whole attempt to pair.
    void Pair(const TTetheringManagerInfo& remote);
    /// Finds `other`, pairs and connects. It becomes the `target`.
    void Join(const Node& other);
    bool Send(const QString& description, QByteArray bytes = "bytes");

    /// The descriptions of `received`.
    [[nodiscard]] QStringList Hints() const;

    TTetheringManager manager;
    TTetheringAppProfile profile{manager};
    TTetheringProfileInfo target;

    QList<QList<TTetheringManagerInfo>> searches;
    QList<QList<TTetheringProfileInfo>> profile_lists;
    QStringList shutdowns;
    QList<TRemoteResource> received;
    /// The senders and sizes of the messages that found no room.
    QList<std::pair<QHostAddress, qint64>> refused;
};

}  // namespace vexlo::test
