#pragma once

#include <QBuffer>

#include "platform/tethering/TetheringAppProfile.h"
#include "tests/app/Program.h"

namespace vexlo::test {

/// A peer with no window, connected to the first program that it finds on `network`, which sends
/// whatever a test hands it.
class RawPeer {
public:
    explicit RawPeer(const LoopbackNetwork& network)
        : manager_(network.Settings()), profile_(manager_) {
        manager_.SetEnabled(true);
        manager_.OnEndManagersDiscovery = [this](const auto& found) {
            manager_.PairManager(found.at(0));
        };
        manager_.DiscoverManagers();
        wait_until([this] { return !manager_.RemoteProfiles().isEmpty(); });
        target_ = manager_.RemoteProfiles().first();
        EXPECT_TRUE(profile_.Connect(target_));
    }

    void Send(const QString& description, QByteArray bytes = "evil") {
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        EXPECT_TRUE(profile_.SendStream(target_, description, stream));
    }

    [[nodiscard]] const TTetheringManager& Manager() const { return manager_; }
    [[nodiscard]] const TTetheringProfileInfo& Target() const { return target_; }

private:
    TTetheringManager manager_;
    TTetheringAppProfile profile_;
    TTetheringProfileInfo target_;
};

}  // namespace vexlo::test
