#pragma once

#include <QTcpServer>
#include <functional>
#include <vector>

#include "platform/tethering/Channel.h"
#include "platform/tethering/Inbox.h"
#include "platform/tethering/wire.h"

namespace vexlo::tethering {

/// A manager as its callers meet it, at one moment.
struct Host {
    struct Profile {
        wire::Profile name;
        Inbox* inbox;
    };

    QString identifier;
    QString password;
    std::vector<Profile> profiles;
};

/// The receiving side: takes connections on a TCP port of the system's choice, and serves one
/// pairing or one message on each. TLS is not loaded before the first of them.
class Listener : public QTcpServer {
public:
    /// Raises `Exception` when there is no port to be had.
    Listener(const TetheringSettings& settings, std::function<Host()> host);

private:
    class Caller;

    void incomingConnection(qintptr descriptor) override;
    /// `caller` now stands as a pairing.
    void Paired(Caller* caller);
    [[nodiscard]] static QList<Caller*> FromHostOf(const QList<Caller*>& callers,
                                                   const Caller& caller);

    const std::chrono::milliseconds timeout_;
    const Pace pace_;
    const std::function<Host()> host_;
    /// The open connections, which are children of the listener.
    QList<Caller*> callers_;
    /// Those of them that stand as pairings, the longest-held first.
    QList<Caller*> pairings_;
};

}  // namespace vexlo::tethering
