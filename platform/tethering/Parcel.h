#pragma once

#include <memory>

#include "platform/tethering/records.h"

namespace vexlo::tethering {

/// The storage of one incoming message, from its offer to its delivery. A small description or
/// stream stays in memory; a large one goes to a private file with no name, so that not even a
/// crash leaves it behind.
class Parcel {
public:
    /// What the other parcels hold in files of the spool folder.
    struct Holdings {
        qint64 missing = 0;        ///< Still to be written: promised room.
        qint64 written = 0;        ///< Written, and so no longer free.
        qint64 by_sender = 0;      ///< Written or still to be written, by those of the same sender.
        bool others_wait = false;  ///< Whether another sender has a parcel.
    };

    /// Null when `folder` has no room for it beside what the other parcels were promised, or, while
    /// others wait, when its sender would hold more than half of what the folder had free, less
    /// the reserve, if no parcel were there.
    [[nodiscard]] static std::shared_ptr<Parcel> Create(qint64 description_size, qint64 stream_size,
                                                        const QString& folder,
                                                        const Holdings& others);

    /// How many bytes are still to come.
    [[nodiscard]] qint64 Missing() const { return description_.missing + stream_.missing; }
    /// The size of its parts that wait in files, and how much of them is still to come.
    [[nodiscard]] qint64 SpooledSize() const;
    [[nodiscard]] qint64 SpooledMissing() const;

    /// Takes the next bytes, `Missing` at most. False when they could not be stored.
    [[nodiscard]] bool Append(QByteArrayView bytes);

    /// The message, once nothing is missing.
    [[nodiscard]] TRemoteResource Open() const;

private:
    struct Spool {
        std::shared_ptr<QIODevice> device;
        qint64 size = 0;
        qint64 missing = 0;
        [[nodiscard]] bool InFile() const;
    };

    Spool description_;
    Spool stream_;
};

}  // namespace vexlo::tethering
