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
/// A stranger cannot keep the others out: one address holds only a few of the places, the last of
/// them are kept for newcomers, and while others wait it holds no more than half of the spool
/// folder's room. When every place is taken, a message that still arrives, from the address that
/// holds the most, gives way to an address that holds fewer. A message that was taken never gives
/// way: its sender has been told that it arrived.
class Inbox : public QObject {
public:
    /// `no_room` hears of the messages that were refused for want of room in the spool: the sender
    /// and size of each, or, of those that came while deliveries were held, of the first from each
    /// address. Both come from the event loop through `Deliveries`.
    Inbox(TetheringSettings settings, std::function<void(const TRemoteResource&)> deliver,
          std::function<void(const QHostAddress&, qint64)> no_room);

    /// Room for a message of these sizes from `sender`, or null. Letting go of the parcel before
    /// it is accepted frees the room. Should the message have to give way to another sender's
    /// while it arrives, the inbox forgets it and calls `give_way`, which must let go of it.
    [[nodiscard]] std::shared_ptr<Parcel> Admit(const QHostAddress& sender, qint64 description_size,
                                                qint64 stream_size, std::function<void()> give_way);
    /// Queues a whole parcel of this inbox for delivery.
    void Accept(const std::shared_ptr<Parcel>& parcel);

    [[nodiscard]] EventQueue& Deliveries() { return deliveries_; }

private:
    struct Held {
        /// Alive while it arrives, waits, or is before the user.
        std::weak_ptr<Parcel> parcel;
        QHostAddress sender;
        /// While it arrives: ends its connection.
        std::function<void()> give_way;
        /// While it waits: the inbox keeps it, whoever else comes.
        std::shared_ptr<Parcel> waiting;
        /// Its place in the order of acceptance, which is the order of delivery.
        quint64 taken = 0;
    };

    /// The message that gives its place to one from `sender`, when all are taken; `end()` for
    /// none. One that still arrives, from the address that holds the most, if it would then still
    /// hold more.
    [[nodiscard]] std::vector<Held>::iterator GivesWayTo(const QHostAddress& sender);
    void DeliverNext();
    void TellNoRoom(const QHostAddress& sender, qint64 size);

    const TetheringSettings settings_;
    const std::function<void(const TRemoteResource&)> deliver_;
    const std::function<void(const QHostAddress&, qint64)> no_room_;
    /// The refusals that are still to be told: the first of each address, of a few addresses at
    /// most, since a stranger can cause many.
    std::vector<std::pair<QHostAddress, qint64>> untold_refusals_;
    /// In the order of admission.
    std::vector<Held> held_;
    quint64 accepted_ = 0;
    EventQueue deliveries_;
};

}  // namespace vexlo::tethering
