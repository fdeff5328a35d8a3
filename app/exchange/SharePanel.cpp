#include "app/exchange/SharePanel.h"

#include "app/shell/forms.h"
#include "ui_SharePanel.h"

namespace vexlo {

SharePanel::SharePanel(Shell& shell, const Settings& settings, EncryptTab& pages,
                       const TetheringSettings& network, std::function<QString()> peer_password)
    : shell_(shell),
      ui_(build_form<Ui::SharePanel>(this)),
      peers_(shell, network, ui_->CMBUSERS, std::move(peer_password)),
      sender_(shell, settings, peers_, pages, *ui_),
      receiver_(shell, settings, pages, *ui_) {
    shell.OnClick(ui_->ShrFindBtn, this, &SharePanel::ShrFindBtnClick);
    shell.OnClick(ui_->TSViewBtn, this, &SharePanel::TSViewBtnClick);
    connect(&peers_, &Peers::ResourceReceived, this, [this](const TRemoteResource& resource) {
        shell_.Run([&] { receiver_.TetheringAppProfile1ResourceReceived(resource); });
    });
    connect(&peers_, &Peers::ResourceRefused, this,
            [this](const QHostAddress& sender, qint64 size) {
                shell_.Run([&] { receiver_.NoRoomFor(sender, size); });
            });
}

SharePanel::~SharePanel() = default;

void SharePanel::TSViewBtnClick() {
    const QString path = ui_->Edit4->text();
    if (path.isEmpty()) return;
    shell_.SetStatus(path);
    emit ViewRequested(path);
}

}  // namespace vexlo
