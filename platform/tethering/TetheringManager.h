#pragma once

#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/tethering/EventQueue.h"
#include "platform/tethering/TetheringSettings.h"
#include "platform/tethering/records.h"

namespace vexlo {

class TTetheringAppProfile;

namespace tethering {
class Discovery;
class Listener;
class Pairing;
}  // namespace tethering

/// Finds other managers on the local network, pairs with them, and publishes its own profiles to
/// those that pair with it. A pairing is one-way: it lets this side list the other's profiles and
/// send to them. docs/network.md has the wire format and says what is protected.
///
/// No operation waits. Events come from the event loop, one at a time and never while a
/// `SendStream` waits; their handlers may be empty, may open dialogs, and must not raise.
class TTetheringManager {
public:
    explicit TTetheringManager(TetheringSettings settings = {});
    TTetheringManager(const TTetheringManager&) = delete;
    TTetheringManager& operator=(const TTetheringManager&) = delete;
    ~TTetheringManager();

    /// A search has ended: each other manager that answered, once.
    std::function<void(const QList<TTetheringManagerInfo>&)> OnEndManagersDiscovery;
    /// Attempts to pair have ended, well or badly: all of `RemoteProfiles`. Comes once when every
    /// attempt under way has ended, or once a discovery time has passed since the first of them
    /// did, so that the answers to one search are taken together, and a slow peer does not keep
    /// back those that answered.
    std::function<void(const QList<TTetheringProfileInfo>&)> OnEndProfilesDiscovery;
    /// A paired manager has quit or died, and its profiles have left `RemoteProfiles`.
    std::function<void(const QString& identifier)> OnRemoteManagerShutdown;
    /// Called from within `PairManager` for a manager that has set a password.
    std::function<void(const QString& identifier, QString& password)> OnRequestManagerPassword;

    /// Random, and new for every manager.
    [[nodiscard]] const QString& Identifier() const { return FIdentifier; }
    [[nodiscard]] TAllowedAdapters AllowedAdapters() const { return settings_.allowed_adapters; }

    /// The name that others see as `ManagerText`.
    [[nodiscard]] const QString& Text() const { return FText; }
    void SetText(const QString& text) { FText = text; }

    /// What others must know to pair with this manager or send to it. Empty lets anyone in.
    void SetPassword(const QString& password) { FPassword = password; }

    /// Switching on raises `Exception` when the system gives no socket. Switching off ends every
    /// pairing, search and arriving message, without an event.
    [[nodiscard]] bool Enabled() const { return listener_ != nullptr; }
    void SetEnabled(bool enabled);

    /// Starts a search, in place of any that is running. Raises `Exception` when not enabled.
    void DiscoverManagers();

    /// Starts to pair, in place of any pairing with that manager. Raises `Exception` when not
    /// enabled, or when this system has no TLS.
    void PairManager(const TTetheringManagerInfo& manager);
    /// Ends the pairing, if there is one, without an event.
    void UnPairManager(const TTetheringManagerInfo& manager);

    /// In the order of the calls of `PairManager`.
    [[nodiscard]] QList<TTetheringManagerInfo> PairedManagers() const;
    /// The profiles that the paired managers had enabled at the time of pairing, in that order.
    [[nodiscard]] QList<TTetheringProfileInfo> RemoteProfiles() const;

private:
    friend class TTetheringAppProfile;

    void RequireEnabled() const;
    void PairingChanged(const QString& identifier, bool shut_down);
    void ReportProfiles();
    /// The standing pairing that lists `profile`, or null.
    [[nodiscard]] tethering::Pairing* PairingOf(const TTetheringProfileInfo& profile) const;

    const TetheringSettings settings_;
    const QString FIdentifier;
    QString FText;
    QString FPassword;

    QList<TTetheringAppProfile*> enabled_profiles_;
    tethering::EventQueue events_;
    /// Runs from the first attempt that ended while others were under way.
    QTimer profiles_timer_;
    std::unique_ptr<tethering::Listener> listener_;
    std::unique_ptr<tethering::Discovery> discovery_;
    std::vector<std::unique_ptr<tethering::Pairing>> pairings_;
};

}  // namespace vexlo
