#include "platform/tethering/Inbox.h"

#include "platform/tethering/Parcel.h"

namespace vexlo::tethering {

Inbox::Inbox(TetheringSettings settings, std::function<void(const TRemoteResource&)> deliver)
    : settings_(std::move(settings)), deliver_(std::move(deliver)) {}

std::shared_ptr<Parcel> Inbox::Admit(qint64 description_size, qint64 stream_size) {
    std::erase_if(admitted_, [](const auto& parcel) { return parcel.expired(); });
    if (std::ssize(admitted_) >= settings_.max_waiting_messages) return nullptr;

    qint64 promised = 0;
    for (const auto& other : admitted_) promised += other.lock()->Missing();
    auto parcel = Parcel::Create(description_size, stream_size, settings_.spool_folder, promised);
    if (parcel) admitted_.push_back(parcel);
    return parcel;
}

void Inbox::Accept(std::shared_ptr<Parcel> parcel) {
    deliveries_.Post([this, whole = std::move(parcel)] { deliver_(whole->Open()); });
}

}  // namespace vexlo::tethering
