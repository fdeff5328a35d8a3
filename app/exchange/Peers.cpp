/*
 * Finds other instances on the local network, lists those whose text starts with this one's
 * prefix, and sends messages to the chosen one. A search ends in callbacks: the managers found are
 * paired, and the end of a profile discovery rebuilds the list. `list_` and `listed_` are filled
 * and cleared together, so that a row of the one is an index into the other. Messages that arrive,
 * or are refused, leave as signals.
 */
#include "app/exchange/Peers.h"

#include <algorithm>

#include "app/shell/paths.h"
#include "platform/conversions.h"

namespace vexlo {
namespace {

/// The name that this program and the photo apps all give their managers.
constexpr auto manager_name = "Lumiframe";

}  // namespace

Peers::Peers(Shell& shell, const TetheringSettings& network, QComboBox* CMBUSERS,
             std::function<QString()> password)
    : shell_(shell), password_(std::move(password)), list_(CMBUSERS), TethMangr1(network) {
    TethMangr1.SetText(manager_name);
    TethMangr1.OnEndManagersDiscovery = [this](const auto& managers) {
        // The inner lambda refers to the callback's own argument, so this relies on `Run` having
        // called it by the time it returns. The password handler below does too, and its `answer`
        // must be filled in by then.
        shell_.Run([&] { TethMangr1EndManagersDiscovery(managers); });
    };
    TethMangr1.OnEndProfilesDiscovery = [this](const auto&) { TethMangr1EndProfilesDiscovery(); };
    TethMangr1.OnRemoteManagerShutdown = [this](const auto&) { TethMangr1RemoteManagerShutdown(); };
    TethMangr1.OnRequestManagerPassword = [this](const auto& /*manager*/, QString& answer) {
        shell_.Run([&] { TethMangr1RequestManagerPassword(answer); });
    };
    TetheringAppProfile1.OnResourceReceived = [this](auto& /*profile*/, const auto& resource) {
        emit ResourceReceived(resource);
    };
    TetheringAppProfile1.OnResourceRefused = [this](auto& /*profile*/, const auto& sender,
                                                    qint64 size) {
        emit ResourceRefused(sender, size);
    };

    // A message can rewrite a page, so none is delivered while a handler is at work.
    connect(&shell, &Shell::BusyChanged, this, [this](bool busy) {
        busy ? TetheringAppProfile1.HoldDeliveries() : TetheringAppProfile1.ReleaseDeliveries();
    });
}

// The prefix and the text are set before anything is enabled, so `OwnSuffix` has its answer even
// when the network fails. If enabling the manager throws, the profile is not tried.
void Peers::GoOnline(const QString& prefix, const QString& suffix) {
    TETHAPPOROF_TXT = prefix;
    TetheringAppProfile1.SetText(prefix + ':' + suffix);
    try {
        TethMangr1.SetEnabled(true);
        TetheringAppProfile1.SetEnabled(true);
    } catch (const Exception&) {
        // Everything else works without a network.
    }
}

QString Peers::OwnSuffix() const {
    // The 1 skips the colon: with the prefix "AB", "AB:kim" is cut at 3 and leaves "kim".
    return TetheringAppProfile1.Text().mid(TETHAPPOROF_TXT.size() + 1);
}

void Peers::FindList() {
    ClearList();
    // `paired` is a copy taken once, so the loop ends when the copy is used up, whatever unpairing
    // does to the manager's own list.
    for (auto paired = TethMangr1.PairedManagers(); !paired.isEmpty();) {
        TethMangr1.UnPairManager(paired.takeLast());
    }
    TethMangr1.DiscoverManagers();
    list_->setPlaceholderText("Searching…");
}

void Peers::TethMangr1EndManagersDiscovery(const QList<TTetheringManagerInfo>& managers) {
    // Set even when managers were found, as none of them may turn out to have a profile with the
    // right prefix. It shows only while no entry is selected.
    list_->setPlaceholderText("No peer found");
    list_->update();
    contested_.clear();
    for (const TTetheringManagerInfo& manager : managers) {
        if (manager.ManagerText != manager_name) continue;
        if (!manager.OtherAddresses.isEmpty()) {
            // The first address is put in front of the others, so one other address already makes
            // the entry in `RefreshList` speak of 2.
            contested_.insert(manager.ManagerIdentifier,
                              QList{manager.Address} + manager.OtherAddresses);
        }
        TethMangr1.PairManager(manager);
    }
    if (!managers.isEmpty()) emit SendingPossible(true);
}

void Peers::RefreshList() {
    ClearList();
    for (const TTetheringProfileInfo& profile : TethMangr1.RemoteProfiles()) {
        if (!profile.ProfileText.startsWith(TETHAPPOROF_TXT)) continue;
        listed_ << profile;
        list_->addItem(shown_plainly(profile.ProfileText));
        // Some of them are impostors, and the peer listed here may be one.
        if (const auto addresses = contested_.constFind(profile.ManagerIdentifier);
            addresses != contested_.cend()) {
            QStringList shown;
            for (const QHostAddress& address : *addresses) shown << address.toString();
            const int entry = list_->count() - 1;
            list_->setItemText(entry,
                               list_->itemText(entry) + " (" + QString::number(shown.size()) +
                                   " addresses answered as this peer: " + shown.join(", ") + ")");
        }
        WKCONNECTED = TetheringAppProfile1.Connect(profile);
    }
    if (listed_.isEmpty()) return;
    list_->setCurrentIndex(0);
    emit SendingPossible(true);
}

void Peers::ClearList() {
    list_->clear();
    listed_.clear();
    emit SendingPossible(false);
}

const TTetheringProfileInfo& Peers::Target() const {
    if (listed_.isEmpty()) {
        fail(
            "You must Connect to another User on the same Network with Computer or Mobile Device.");
    }
    // With no entry selected the index is -1, which is taken as the first peer.
    return listed_[std::max(list_->currentIndex(), 0)];
}

QString Peers::ChosenPeer() const {
    return Target().ProfileText;
}

void Peers::Send(const QString& description, QIODevice& stream) {
    // A copy, because `Target` returns a reference into `listed_`, which would dangle if the list
    // were rebuilt during the send.
    const TTetheringProfileInfo target = Target();
    const WaitCursor wait;
    if (!WKCONNECTED) WKCONNECTED = TetheringAppProfile1.Connect(target);
    if (!TetheringAppProfile1.SendStream(target, description, stream)) {
        fail(shown_plainly(target.ProfileText) +
             " did not take the message. It may be busy, gone or out of space.");
    }
}

}  // namespace vexlo
