#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/tethering/EventQueue.h"
#include "platform/tethering/TetheringSettings.h"
#include "platform/tethering/records.h"

namespace vexlo::tethering {

class Parcel;

/// The messages that are arriving at one profile or waiting there for their turn.
class Inbox : public QObject {
public:
    Inbox(TetheringSettings settings, std::function<void(const TRemoteResource&)> deliver);

    /// Room for a message of these sizes from `sender`, or null. Letting go of the parcel frees
    /// the room.
    [[nodiscard]] std::shared_ptr<Parcel> Admit(const QHostAddress& sender, qint64 description_size,
                                                qint64 stream_size);
    /// Queues a whole parcel for delivery.
    void Accept(std::shared_ptr<Parcel> parcel, const QHostAddress& sender);

    [[nodiscard]] EventQueue& Deliveries() { return deliveries_; }

private:
    const TetheringSettings settings_;
    const std::function<void(const TRemoteResource&)> deliver_;
    struct Admitted {
        std::weak_ptr<Parcel> parcel;
        QHostAddress sender;
    };
    std::vector<Admitted> admitted_;
    EventQueue deliveries_;
};

}  // namespace vexlo::tethering
