/*
 * Links a local profile with its manager, its inbox and the pairings it may send through. Enabling
 * puts the profile on the manager's list, from which the manager describes its host to the
 * listener. `Connect` must come before `SendStream`, which compares the pairing remembered there
 * with the current one and then hands the stream to `upload`.
 */
#include "platform/tethering/TetheringAppProfile.h"

#include "platform/conversions.h"
#include "platform/tethering/Pairing.h"
#include "platform/tethering/upload.h"

namespace vexlo {

using namespace tethering;

TTetheringAppProfile::TTetheringAppProfile(TTetheringManager& manager)
    : FManager(manager),
      FIdentifier(wire::new_identifier()),
      inbox_(
          manager.settings_,
          [this](const TRemoteResource& resource) {
              if (OnResourceReceived) OnResourceReceived(*this, resource);
          },
          [this](const QHostAddress& sender, qint64 size) {
              if (OnResourceRefused) OnResourceRefused(*this, sender, size);
          }) {}

TTetheringAppProfile::~TTetheringAppProfile() {
    // The manager's list holds bare pointers, so the entry must go before the profile does.
    SetEnabled(false);
}

bool TTetheringAppProfile::Enabled() const {
    return FManager.enabled_profiles_.contains(this);
}

void TTetheringAppProfile::SetEnabled(bool enabled) {
    if (!enabled) {
        FManager.enabled_profiles_.removeOne(this);
    } else if (!Enabled()) {
        FManager.enabled_profiles_.append(this);
    }
}

bool TTetheringAppProfile::Connect(const TTetheringProfileInfo& remote) {
    Pairing* pairing = FManager.PairingOf(remote);
    if (pairing) connections_[remote.ProfileIdentifier] = pairing;
    return pairing != nullptr;
}

bool TTetheringAppProfile::SendStream(const TTetheringProfileInfo& remote,
                                      const QString& description, QIODevice& stream) {
    const Pairing* pairing = FManager.PairingOf(remote);
    if (!pairing) fail(QString("Cannot find \"%1\" on the network.").arg(remote.ProfileText));
    // Pairing again with the same manager makes a new object, so a profile connected under the old
    // one must be connected again. A `QPointer` whose pairing is gone reads as null, which cannot
    // match here.
    if (connections_.value(remote.ProfileIdentifier) != pairing) {
        fail(QString("\"%1\" is not connected.").arg(remote.ProfileText));
    }
    return upload(pairing->Remote(), remote.ProfileIdentifier, description, stream,
                  FManager.settings_.timeout);
}

}  // namespace vexlo
