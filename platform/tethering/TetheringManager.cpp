/*
 * Owns the listener, the discovery and the pairings of one manager, and turns their callbacks into
 * events. Results are posted to `events_` instead of being handed straight to the public handlers.
 * A pairing is stored as soon as it is started, so the list may hold pending, standing and closed
 * ones. Closed ones are erased inside posted events, not inside the callback that reports the
 * change.
 */
#include "platform/tethering/TetheringManager.h"

#include "platform/conversions.h"
#include "platform/tethering/Discovery.h"
#include "platform/tethering/Listener.h"
#include "platform/tethering/Pairing.h"
#include "platform/tethering/TetheringAppProfile.h"

namespace vexlo {

using namespace tethering;

TTetheringManager::TTetheringManager(TetheringSettings settings)
    : settings_(std::move(settings)), FIdentifier(wire::new_identifier()) {
    profiles_timer_.setSingleShot(true);
    profiles_timer_.callOnTimeout([this] { ReportProfiles(); });
}

TTetheringManager::~TTetheringManager() = default;

void TTetheringManager::SetEnabled(bool enabled) {
    if (enabled == Enabled()) return;
    if (!enabled) {
        // The queue is cleared last, so that whatever was posted before or during the teardown is
        // dropped with the rest.
        pairings_.clear();
        profiles_timer_.stop();
        discovery_.reset();
        listener_.reset();
        events_.Clear();
        return;
    }
    // Kept in a local until the discovery exists: `Enabled` goes by `listener_`, so if either
    // constructor raises, the manager still counts as switched off. The callback reads the
    // password and the profile list at each call, so later changes need no restart.
    auto listener = std::make_unique<Listener>(settings_, [this] {
        Host host{FIdentifier, FPassword, {}};
        for (TTetheringAppProfile* profile : std::as_const(enabled_profiles_)) {
            host.profiles.push_back({{profile->Identifier(), profile->Text()}, &profile->inbox_});
        }
        return host;
    });
    discovery_ = std::make_unique<Discovery>(settings_, [this, port = listener->serverPort()] {
        return wire::Here{FIdentifier, FText, port, !FPassword.isEmpty(), {}};
    });
    listener_ = std::move(listener);
}

void TTetheringManager::DiscoverManagers() {
    RequireEnabled();
    discovery_->Search([this](const QList<TTetheringManagerInfo>& found) {
        events_.Post([this, found] {
            if (OnEndManagersDiscovery) OnEndManagersDiscovery(found);
        });
    });
}

void TTetheringManager::PairManager(const TTetheringManagerInfo& manager) {
    RequireEnabled();
    const QString identifier = manager.ManagerIdentifier;
    QString password;
    if (manager.NeedsPassword && OnRequestManagerPassword) {
        OnRequestManagerPassword(identifier, password);
    }
    // Built before the old pairing is dropped, so that a constructor that raises leaves the old
    // one in place. The old one must go before the new one is stored, because `UnPairManager`
    // erases by identifier and would take both.
    auto pairing = std::make_unique<Pairing>(
        Peer{manager, password}, settings_.timeout,
        [this, identifier](bool shut_down) { PairingChanged(identifier, shut_down); });
    UnPairManager(manager);
    pairings_.push_back(std::move(pairing));
}

void TTetheringManager::UnPairManager(const TTetheringManagerInfo& manager) {
    std::erase_if(pairings_, [&](const auto& pairing) {
        return pairing->Remote().manager.ManagerIdentifier == manager.ManagerIdentifier;
    });
}

QList<TTetheringManagerInfo> TTetheringManager::PairedManagers() const {
    QList<TTetheringManagerInfo> managers;
    for (const auto& pairing : pairings_) {
        if (pairing->Stands()) managers += pairing->Remote().manager;
    }
    return managers;
}

QList<TTetheringProfileInfo> TTetheringManager::RemoteProfiles() const {
    QList<TTetheringProfileInfo> profiles;
    for (const auto& pairing : pairings_) profiles += pairing->Profiles();
    return profiles;
}

void TTetheringManager::RequireEnabled() const {
    if (!Enabled()) fail("Sharing on the local network is not available.");
}

void TTetheringManager::PairingChanged(const QString& identifier, bool shut_down) {
    if (shut_down) {
        // The event needs its own copy of `identifier`: the reference is to the string captured in
        // the pairing's callback, which may be gone when the event runs.
        return events_.Post([this, identifier] {
            std::erase_if(pairings_, [](const auto& pairing) { return pairing->Closed(); });
            if (OnRemoteManagerShutdown) OnRemoteManagerShutdown(identifier);
        });
    }
    // The list is built once for the answers to one search, not once for each.
    if (std::ranges::none_of(pairings_, &Pairing::Pending)) return ReportProfiles();
    // With a discovery time of 1000 ms, if A ends at 100 ms while B is pending, the timer is due
    // at 1100 ms, and further endings do not restart it. If B, the last one, ends at 500 ms, the
    // report is made then.
    if (!profiles_timer_.isActive()) profiles_timer_.start(settings_.discovery_time);
}

void TTetheringManager::ReportProfiles() {
    // A report made early replaces the one that the timer would have brought.
    profiles_timer_.stop();
    events_.Post([this] {
        std::erase_if(pairings_, [](const auto& pairing) { return pairing->Closed(); });
        if (OnEndProfilesDiscovery) OnEndProfilesDiscovery(RemoteProfiles());
    });
}

Pairing* TTetheringManager::PairingOf(const TTetheringProfileInfo& profile) const {
    // By the manager first: the list asks this for each of its entries.
    for (const auto& pairing : pairings_) {
        // `contains` compares all three fields, so an entry with the right identifiers but another
        // `ProfileText` is not found.
        if (pairing->Remote().manager.ManagerIdentifier == profile.ManagerIdentifier &&
            pairing->Profiles().contains(profile)) {
            return pairing.get();
        }
    }
    return nullptr;
}

}  // namespace vexlo
