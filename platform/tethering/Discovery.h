#pragma once

#include <QTimer>
#include <QUdpSocket>
#include <functional>

#include "platform/tethering/TetheringSettings.h"
#include "platform/tethering/records.h"
#include "platform/tethering/wire.h"

namespace vexlo::tethering {

/// Searches for managers by UDP broadcast, and answers the searches of others. An answer counts
/// only when it echoes the random value of the search that is running.
class Discovery : public QObject {
public:
    using Found = std::function<void(const QList<TTetheringManagerInfo>&)>;

    /// Answers with what `self` gives. With every discovery port taken it cannot be found, but
    /// still finds others. Raises `Exception` when there is no socket to be had.
    Discovery(TetheringSettings settings, std::function<wire::Here()> self);

    /// Calls `found` after the discovery time, unless another search has been started by then.
    void Search(Found found);

private:
    void NextRound();
    void Broadcast();
    void Receive(QUdpSocket& socket);
    void Note(const wire::Here& here, const QHostAddress& address);
    [[nodiscard]] bool Allows(const QHostAddress& address) const;

    const TetheringSettings settings_;
    const std::function<wire::Here()> self_;

    /// On a discovery port, which all instances on this host share.
    QUdpSocket shared_socket_;
    /// Searches leave from here, since an answer to a shared port would reach just one instance.
    QUdpSocket own_socket_;

    QTimer round_timer_;
    int rounds_left_ = 0;
    /// What the answers to the running search must echo; empty between searches.
    QString nonce_;
    QList<TTetheringManagerInfo> managers_;
    Found found_;
};

}  // namespace vexlo::tethering
