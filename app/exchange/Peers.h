#pragma once

#include <QComboBox>
#include <QHash>

#include "app/shell/Shell.h"
#include "platform/tethering/TetheringAppProfile.h"

namespace vexlo {

/// This instance on the local network, and the list `CMBUSERS` of the others that it has found.
class Peers : public QObject {
    Q_OBJECT

public:
    /// `password` is asked for only when a peer wants one.
    Peers(Shell& shell, const TetheringSettings& network, QComboBox* CMBUSERS,
          std::function<QString()> password);

    /// Shows this instance to others as `prefix`:`suffix`. Only peers with the same prefix are
    /// listed. A failure is left for `FindList` to report.
    void GoOnline(const QString& prefix, const QString& suffix);
    [[nodiscard]] QString OwnSuffix() const;

    /// Forgets every peer and starts a new search.
    void FindList();

    /// The text of the chosen entry. Raises when the list is empty.
    [[nodiscard]] QString ChosenPeer() const;
    /// Raises unless the chosen peer has taken the whole message.
    void Send(const QString& description, QIODevice& stream);

signals:
    void SendingPossible(bool possible);
    void ResourceReceived(const vexlo::TRemoteResource& resource);
    /// A message of `size` bytes from `sender` found no room on the disk.
    void ResourceRefused(const QHostAddress& sender, qint64 size);

private:
    void TethMangr1EndManagersDiscovery(const QList<TTetheringManagerInfo>& managers);
    void TethMangr1EndProfilesDiscovery() { RefreshList(); }
    void TethMangr1RemoteManagerShutdown() { RefreshList(); }
    void TethMangr1RequestManagerPassword(QString& password) { password = password_(); }
    void RefreshList();
    void ClearList();
    [[nodiscard]] const TTetheringProfileInfo& Target() const;

    Shell& shell_;
    std::function<QString()> password_;
    QComboBox* list_;
    QList<TTetheringProfileInfo> listed_;  ///< One for each entry of `list_`.
    /// The managers of the last search that more than one address answered for, with those.
    QHash<QString, QList<QHostAddress>> contested_;

    TTetheringManager TethMangr1;
    TTetheringAppProfile TetheringAppProfile1{TethMangr1};
    QString TETHAPPOROF_TXT;
    bool WKCONNECTED = false;
};

}  // namespace vexlo
