#pragma once

#include <QUdpSocket>

#include <sys/socket.h>

#include "platform/conversions.h"
#include "platform/tethering/TetheringSettings.h"
#include "tests/support/TemporaryFolder.h"

namespace vexlo::test {

/// A network for one test: managers built with its `Settings` find each other and nobody else,
/// and send nothing beyond loopback. Needs the target `vexlo_tethering`.
class LoopbackNetwork {
public:
    LoopbackNetwork() {
        // Bound alone, the port is one that nobody has; shared afterwards, our managers can join.
        if (!reservation_.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress)) {
            fail(reservation_.errorString());
        }
        const int on = 1;
        for (const int option : {SO_REUSEADDR, SO_REUSEPORT}) {
            ::setsockopt(static_cast<int>(reservation_.socketDescriptor()), SOL_SOCKET, option, &on,
                         sizeof on);
        }
    }

    [[nodiscard]] TetheringSettings Settings() const {
        return {.allowed_adapters = TAllowedAdapters::Loopback,
                .discovery_ports = {reservation_.localPort()},
                // Each search lasts this long. Peers on a loaded machine answer well within it.
                .discovery_time = std::chrono::milliseconds(400),
                .spool_folder = from_path(spool_.path())};
    }

private:
    QUdpSocket reservation_;
    TemporaryFolder spool_;
};

}  // namespace vexlo::test
