#pragma once

#include <memory>

#include "platform/tethering/records.h"

namespace vexlo::tethering {

/// The storage of one incoming message, from its offer to its delivery. A small description or
/// stream stays in memory; a large one goes to a private file with no name, so that not even a
/// crash leaves it behind.
class Parcel {
public:
    /// What the other parcels that are arriving still have to write.
    struct Promises {
        qint64 total = 0;
        qint64 by_sender = 0;  ///< Of those from the same sender.
    };

    /// Null when `folder` has no room for it beside what was `promised` to other parcels, or
    /// when its sender would hold more than half of the room.
    [[nodiscard]] static std::shared_ptr<Parcel> Create(qint64 description_size, qint64 stream_size,
                                                        const QString& folder,
                                                        const Promises& promised);

    /// How many bytes are still to come.
    [[nodiscard]] qint64 Missing() const { return description_.missing + stream_.missing; }

    /// Takes the next bytes, `Missing` at most. False when they could not be stored.
    [[nodiscard]] bool Append(QByteArrayView bytes);

    /// The message, once nothing is missing.
    [[nodiscard]] TRemoteResource Open() const;

private:
    struct Spool {
        std::shared_ptr<QIODevice> device;
        qint64 missing = 0;
    };

    Spool description_;
    Spool stream_;
};

}  // namespace vexlo::tethering
