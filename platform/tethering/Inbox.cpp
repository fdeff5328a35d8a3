#include "platform/tethering/Inbox.h"

#include "platform/tethering/Parcel.h"

namespace vexlo::tethering {

Inbox::Inbox(TetheringSettings settings, std::function<void(const TRemoteResource&)> deliver)
    : settings_(std::move(settings)), deliver_(std::move(deliver)) {}

std::shared_ptr<Parcel> Inbox::Admit(const QHostAddress& sender, qint64 description_size,
                                     qint64 stream_size) {
    std::erase_if(admitted_, [](const Admitted& admitted) { return admitted.parcel.expired(); });
    const int most = settings_.max_waiting_messages;
    const auto from_sender = std::ranges::count(admitted_, sender, &Admitted::sender);
    if (std::ssize(admitted_) >= most || from_sender >= most - most / 4) return nullptr;

    Parcel::Promises promised;
    for (const Admitted& other : admitted_) {
        const qint64 missing = other.parcel.lock()->Missing();
        promised.total += missing;
        if (other.sender == sender) promised.by_sender += missing;
    }
    auto parcel = Parcel::Create(description_size, stream_size, settings_.spool_folder, promised);
    if (parcel) admitted_.push_back({parcel, sender});
    return parcel;
}

void Inbox::Accept(std::shared_ptr<Parcel> parcel, const QHostAddress& sender) {
    deliveries_.Post([this, whole = std::move(parcel), sender] {
        TRemoteResource resource = whole->Open();
        resource.Sender = sender;
        deliver_(resource);
    });
}

}  // namespace vexlo::tethering
