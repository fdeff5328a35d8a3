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
///
/// A stranger cannot keep the others out: one address holds no more than three quarters of the
/// places, nor more than half of the spool folder's room, and when every place is taken the address
/// that holds the most gives one up to an address that holds fewer.
class Inbox : public QObject {
public:
    Inbox(TetheringSettings settings, std::function<void(const TRemoteResource&)> deliver);

    /// Room for a message of these sizes from `sender`, or null. Letting go of the parcel before
    /// it is accepted frees the room. Should the message have to give way to another sender's
    /// while it arrives, the inbox forgets it and calls `give_way`, which must let go of it.
    [[nodiscard]] std::shared_ptr<Parcel> Admit(const QHostAddress& sender, qint64 description_size,
                                                qint64 stream_size, std::function<void()> give_way);
    /// Queues a whole parcel of this inbox for delivery. It may still give way while it waits.
    void Accept(const std::shared_ptr<Parcel>& parcel);

    [[nodiscard]] EventQueue& Deliveries() { return deliveries_; }

private:
    struct Held {
        /// Alive while it arrives, waits, or is before the user.
        std::weak_ptr<Parcel> parcel;
        QHostAddress sender;
        /// While it arrives: ends its connection.
        std::function<void()> give_way;
        /// While it waits: the inbox keeps it.
        std::shared_ptr<Parcel> waiting;
        /// Its place in the order of acceptance, which is the order of delivery.
        quint64 taken = 0;
    };

    /// The message that gives its place to one from `sender`, when all are taken; `end()` for
    /// none. From the address that holds the most, if it would then still hold more.
    [[nodiscard]] std::vector<Held>::iterator GivesWayTo(const QHostAddress& sender);
    void DeliverNext();

    const TetheringSettings settings_;
    const std::function<void(const TRemoteResource&)> deliver_;
    /// In the order of admission.
    std::vector<Held> held_;
    quint64 accepted_ = 0;
    EventQueue deliveries_;
};

}  // namespace vexlo::tethering
