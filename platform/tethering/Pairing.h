#pragma once

#include <functional>

#include "platform/tethering/Channel.h"

namespace vexlo::tethering {

/// A connection that fetches a manager's profiles and then stays open and silent, so that its end
/// tells when that manager has gone.
class Pairing : public Channel {
public:
    /// `changed(false)` tells that the attempt has ended, well or badly; `changed(true)` that a
    /// pairing which stood has ended. Raises `Exception` when this system has no TLS.
    Pairing(Peer peer, std::chrono::milliseconds timeout,
            std::function<void(bool shut_down)> changed);

    [[nodiscard]] const Peer& Remote() const { return peer_; }
    [[nodiscard]] bool Stands() const { return answered_ && !Closed(); }
    /// Neither answered nor ended yet.
    [[nodiscard]] bool Pending() const { return !answered_ && !Closed(); }
    /// Empty unless the pairing stands: the first 16 that the manager listed.
    [[nodiscard]] const QList<TTetheringProfileInfo>& Profiles() const { return profiles_; }

private:
    void OnMessage(const wire::Message& message) override;
    void OnClosed() override;

    const Peer peer_;
    const std::function<void(bool)> changed_;
    QList<TTetheringProfileInfo> profiles_;
    bool answered_ = false;
};

}  // namespace vexlo::tethering
