/*
 * Moves settings between the form and the options table by two routes. Plain options arrive
 * through Show and are stored together on Save, which also emits them as Saved. Sealed values go
 * through secrets_, whose entries pair a field with its stored name and last known text, so that
 * loading spares unsaved typing and saving writes only changes. PeerPassword and CloudApp read the
 * table, not the fields, and so ignore what is not saved yet.
 */
#include "app/workspace/OptionsTab.h"

#include <QRegularExpressionValidator>

#include "app/shell/forms.h"
#include "crypto/base/Exception.h"
#include "ui_OptionsTab.h"

namespace vexlo {
namespace {

constexpr auto peer_password = "PeerPassword";
constexpr auto default_peer_password = "4071";

// A cloud service's name and one of these is the name of a secret and, after "OPT", of its field.
const QString key_suffix = "Key";
const QString secret_suffix = "Secret";

}  // namespace

OptionsTab::OptionsTab(Shell& shell, OptionsTable& table)
    : shell_(shell), table_(table), ui_(build_form<Ui::OptionsTab>(this)) {
    // Accepts nothing or exactly four digits. An incomplete entry such as "40" can still stand in
    // the field, so saving checks it again.
    ui_->OPTPeerPassword->setValidator(
        new QRegularExpressionValidator(QRegularExpression("([0-9]{4})?"), this));
    secrets_.push_back({ui_->OPTPeerPassword, peer_password, default_peer_password, {}});
    for (const QLatin1StringView service : cloud_service_names) {
        for (const QString& name : {service + key_suffix, service + secret_suffix}) {
            // The form must have a field for each of these names: findChild gives null for a
            // missing one, and LoadSecrets uses the pointer unchecked.
            secrets_.push_back({findChild<QLineEdit*>("OPT" + name), name, {}, {}});
        }
    }

    shell.OnClick(ui_->TOSaveBtn, this, &OptionsTab::TOSaveBtnClick);
    shell.OnClick(ui_->OPTBrowseBtn, this, &OptionsTab::OPTBrowseBtnClick);
    shell.OnClick(ui_->OPTFontColorBtn, this, &OptionsTab::OPTFontColorBtnClick);
    shell.OnClick(ui_->OPTThemeColorBtn, this, [](OptionsTab* tab) { tab->ShowFontColor({}); });
}

// Defined here because the header only declares Ui::OptionsTab, and unique_ptr needs the complete
// type to delete it.
OptionsTab::~OptionsTab() = default;

void OptionsTab::Show(const Options& options) {
    ui_->OPTUserName->setText(options.UserName);
    ui_->OPTSaveFolder->setText(options.SaveFolder);
    ui_->OPTUseEncExt->setChecked(options.UseEncExtension);
    ui_->OPTExternalViewer->setChecked(options.UseExternalViewer);
    (options.ShareWithPhotoApps ? ui_->OPTSharePhotos : ui_->OPTShareEncryption)->setChecked(true);
    ShowFontColor(QColor(options.FontColor));
}

void OptionsTab::LoadSecrets() {
    for (Secret& secret : secrets_) {
        if (secret.field->text() != secret.known) continue;  // Typed, and not saved yet.
        secret.known = Stored(secret.name, secret.fallback);
        secret.field->setText(secret.known);
    }
}

QString OptionsTab::PeerPassword() const {
    return Stored(peer_password, default_peer_password);
}

TCloudApp OptionsTab::CloudApp(CloudService service) const {
    // The enum's values must follow the order of the names, as they serve as the index.
    const QLatin1StringView name = cloud_service_names[static_cast<int>(service)];
    return {Stored(name + key_suffix, {}).trimmed(), Stored(name + secret_suffix, {}).trimmed()};
}

QString OptionsTab::Stored(const QString& name, const QString& fallback) const {
    const QString value = table_.LoadSecret(name);
    // An empty stored value counts as none. A peer password saved empty therefore comes back as
    // the default at the next load.
    return value.isEmpty() ? fallback : value;
}

void OptionsTab::TOSaveBtnClick() {
    if (!ui_->OPTPeerPassword->hasAcceptableInput()) {
        throw Exception("The Peer Password must have four digits.");
    }
    Options options;
    options.UserName = ui_->OPTUserName->text();
    options.SaveFolder = ui_->OPTSaveFolder->text();
    // No colour is stored as an empty text, which Show turns back into an invalid QColor. HexArgb
    // keeps the transparency, as in "#80ff0000" for half-transparent red.
    options.FontColor = font_color_.isValid() ? font_color_.name(QColor::HexArgb) : QString();
    options.UseEncExtension = ui_->OPTUseEncExt->isChecked();
    options.UseExternalViewer = ui_->OPTExternalViewer->isChecked();
    options.ShareWithPhotoApps = ui_->OPTSharePhotos->isChecked();
    table_.Save(options);
    // Goes out before the sealed values are written, so a directly connected slot that asks for
    // PeerPassword still gets the old one.
    emit Saved(options);

    for (Secret& secret : secrets_) {
        if (secret.field->text() == secret.known) continue;
        table_.SaveSecret(secret.name, secret.field->text());
        // Updated only after the write. If SaveSecret raises, the field still differs from known,
        // and the next Save tries it again.
        secret.known = secret.field->text();
    }
    shell_.SetStatus("Options Saved.");
}

void OptionsTab::OPTBrowseBtnClick() {
    const QString folder = shell_.dialogs().ChooseFolder(ui_->OPTSaveFolder->text());
    if (!folder.isEmpty()) ui_->OPTSaveFolder->setText(folder);
}

void OptionsTab::OPTFontColorBtnClick() {
    if (const auto color = shell_.dialogs().ChooseColor(font_color_)) ShowFontColor(*color);
}

void OptionsTab::ShowFontColor(const QColor& color) {
    // An invalid colour stands for the theme's own: the swatch then shows the palette's text
    // colour, and the button that returns to it is disabled.
    font_color_ = color;
    QPixmap swatch(ui_->OPTFontColorBtn->iconSize());
    swatch.fill(color.isValid() ? color : palette().text().color());
    ui_->OPTFontColorBtn->setIcon(swatch);
    ui_->OPTThemeColorBtn->setEnabled(color.isValid());
}

}  // namespace vexlo
