#pragma once

#include <memory>

#include "app/exchange/Peers.h"
#include "app/exchange/Receiver.h"
#include "app/exchange/Sender.h"

namespace vexlo {

/// The upper half of the Share tab: peers on the local network, and what passes between them.
class SharePanel : public QWidget {
    Q_OBJECT

public:
    SharePanel(Shell& shell, const Settings& settings, EncryptTab& pages,
               const TetheringSettings& network, std::function<QString()> peer_password);
    ~SharePanel() override;

    /// See `Peers::GoOnline`.
    void GoOnline(const QString& prefix, const QString& suffix) { peers_.GoOnline(prefix, suffix); }

    /// Shows the information text of a transfer zip in the place of a received text.
    void ShowText(const QStringList& lines) { receiver_.ShowText(lines, "From a transfer zip"); }

signals:
    void ViewRequested(const QString& path);

private:
    void ShrFindBtnClick() { peers_.FindList(); }
    void TSViewBtnClick();

    Shell& shell_;
    std::unique_ptr<Ui::SharePanel> ui_;
    Peers peers_;
    Sender sender_;
    Receiver receiver_;
};

}  // namespace vexlo
