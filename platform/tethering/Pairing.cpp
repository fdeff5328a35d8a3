#include "platform/tethering/Pairing.h"

#include "platform/conversions.h"

namespace vexlo::tethering {
namespace {

/// An instance publishes a profile or two; a listing of more would only fill the searcher's list.
constexpr qsizetype max_profiles = 16;

}  // namespace

Pairing::Pairing(Peer peer, std::chrono::milliseconds timeout, std::function<void(bool)> changed)
    : Channel(peer.password, timeout), peer_(std::move(peer)), changed_(std::move(changed)) {
    if (!tls_available()) fail("Sharing needs Qt's OpenSSL backend, which could not be loaded.");
    Dial(peer_.manager);
    Send(wire::Pair{peer_.manager.ManagerIdentifier});
}

void Pairing::OnMessage(const wire::Message& message) {
    const auto* profiles = std::get_if<wire::Profiles>(&message);
    if (!profiles || answered_) return Close();
    for (const wire::Profile& profile : profiles->first(std::min(profiles->size(), max_profiles))) {
        profiles_.append({peer_.manager.ManagerIdentifier, profile.identifier, profile.text});
    }
    answered_ = true;
    StandBy();
    changed_(false);
}

void Pairing::OnClosed() {
    profiles_.clear();
    changed_(answered_);
}

}  // namespace vexlo::tethering
