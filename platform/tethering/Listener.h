#pragma once

#include <QTcpServer>
#include <functional>
#include <vector>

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

    const std::chrono::milliseconds timeout_;
    const std::function<Host()> host_;
    /// The open connections, which are children of the listener.
    QList<Caller*> callers_;
};

}  // namespace vexlo::tethering
