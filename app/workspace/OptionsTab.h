#pragma once

#include <QWidget>
#include <memory>

#include "app/cloud/services.h"
#include "app/shell/Shell.h"
#include "platform/tables/OptionsTable.h"

class QLineEdit;

namespace vexlo {

namespace Ui {
class OptionsTab;
}

class OptionsTab : public QWidget {
    Q_OBJECT

public:
    OptionsTab(Shell& shell, OptionsTable& table);
    ~OptionsTab() override;

    void Show(const Options& options);

    /// Fills the fields that are stored sealed. Left until the tab is opened, because it may make
    /// the keychain ask the user.
    void LoadSecrets();

    /// The stored four digits that answer a peer who asks for a password.
    [[nodiscard]] QString PeerPassword() const;

    /// The stored registration with a cloud service.
    [[nodiscard]] TCloudApp CloudApp(CloudService service) const;

signals:
    void Saved(const vexlo::Options& options);

private:
    /// A field that is stored sealed under `name`.
    struct Secret {
        QLineEdit* field;
        QString name;
        QString fallback;  ///< Stands for a value that is not stored.
        QString known;     ///< What was last loaded or saved. Only a change is written.
    };

    void TOSaveBtnClick();
    void OPTBrowseBtnClick();
    void OPTFontColorBtnClick();
    void ShowFontColor(const QColor& color);
    [[nodiscard]] QString Stored(const QString& name, const QString& fallback) const;

    Shell& shell_;
    OptionsTable& table_;
    std::unique_ptr<Ui::OptionsTab> ui_;
    QColor font_color_;
    std::vector<Secret> secrets_;
};

}  // namespace vexlo
