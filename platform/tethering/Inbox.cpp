#include "platform/tethering/Inbox.h"

#include <QHash>
#include <algorithm>
#include <limits>

#include "platform/tethering/Parcel.h"

namespace vexlo::tethering {
namespace {

/// An address that holds fewer messages than this is a newcomer: a page and its two files.
constexpr int newcomer_messages = 3;
/// The addresses whose refusals for want of room wait to be told.
constexpr std::size_t most_untold_refusals = 64;

}  // namespace

Inbox::Inbox(TetheringSettings settings, std::function<void(const TRemoteResource&)> deliver,
             std::function<void(const QHostAddress&, qint64)> no_room)
    : settings_(std::move(settings)), deliver_(std::move(deliver)), no_room_(std::move(no_room)) {}

std::shared_ptr<Parcel> Inbox::Admit(const QHostAddress& sender, qint64 description_size,
                                     qint64 stream_size, std::function<void()> give_way) {
    std::erase_if(held_, [](const Held& held) { return held.parcel.expired(); });
    const auto holds = std::ranges::count(held_, sender, &Held::sender);
    if (holds >= settings_.max_waiting_per_address) return nullptr;
    // Strangers who fill the other places from a few addresses each still leave these.
    const int places =
        holds < newcomer_messages
            ? settings_.max_waiting_messages
            : std::max(settings_.max_waiting_messages - settings_.places_for_newcomers, 0);
    const bool full = std::ssize(held_) >= places;
    const auto gives_way = full ? GivesWayTo(sender) : held_.end();
    if (full && gives_way == held_.end()) return nullptr;

    // All that a sender holds counts, arriving or waiting, so that splitting its messages, or
    // letting them wait for the user, wins it no more of the spool.
    Parcel::Holdings holdings;
    for (const Held& other : held_) {
        const auto parcel = other.parcel.lock();
        holdings.missing += parcel->SpooledMissing();
        holdings.written += parcel->SpooledSize() - parcel->SpooledMissing();
        if (other.sender == sender) {
            holdings.by_sender += parcel->SpooledSize();
        } else {
            holdings.others_wait = true;
        }
    }
    auto parcel = Parcel::Create(description_size, stream_size, settings_.spool_folder, holdings);
    // Only an offer that is taken up takes another's place.
    if (!parcel) {
        TellNoRoom(sender, description_size + stream_size);
        return nullptr;
    }
    if (full) {
        const Held gone = std::move(*gives_way);
        held_.erase(gives_way);
        gone.give_way();
    }
    held_.push_back({parcel, sender, std::move(give_way), nullptr});
    return parcel;
}

std::vector<Inbox::Held>::iterator Inbox::GivesWayTo(const QHostAddress& sender) {
    QHash<QHostAddress, int> places;
    for (const Held& held : held_) ++places[held.sender];
    const auto most = std::ranges::max_element(places);
    // Only to an address that would still hold fewer, so that two cannot take turns for ever.
    if (places.value(sender) + 1 >= *most) return held_.end();

    // Its newest message that still arrives, whose sender is told that it was not taken.
    const QHostAddress holder = most.key();
    const auto newest = std::ranges::find_if(held_.rbegin(), held_.rend(), [&](const Held& held) {
        return held.sender == holder && held.give_way;
    });
    return newest == held_.rend() ? held_.end() : std::next(newest).base();
}

void Inbox::Accept(const std::shared_ptr<Parcel>& parcel) {
    for (Held& held : held_) {
        if (held.parcel.lock() != parcel) continue;
        held.give_way = nullptr;
        held.waiting = parcel;
        held.taken = ++accepted_;
        return deliveries_.Post([this] { DeliverNext(); });
    }
}

void Inbox::DeliverNext() {
    const auto next = std::ranges::min_element(held_, {}, [](const Held& held) {
        return held.waiting ? held.taken : std::numeric_limits<quint64>::max();
    });
    if (next == held_.end() || !next->waiting) return;
    // Counts on while the user sees it.
    const std::shared_ptr<Parcel> parcel = std::move(next->waiting);
    TRemoteResource resource = parcel->Open();
    resource.Sender = next->sender;
    deliver_(resource);
}

void Inbox::TellNoRoom(const QHostAddress& sender, qint64 size) {
    // One for each address, so that a stranger's many cannot crowd out another's.
    if (untold_refusals_.size() >= most_untold_refusals ||
        std::ranges::find(untold_refusals_, sender, &std::pair<QHostAddress, qint64>::first) !=
            untold_refusals_.end()) {
        return;
    }
    untold_refusals_.emplace_back(sender, size);
    if (untold_refusals_.size() > 1) return;
    deliveries_.Post([this] {
        for (const auto& [from, bytes] : std::exchange(untold_refusals_, {})) no_room_(from, bytes);
    });
}

}  // namespace vexlo::tethering
