#include "app/pages/CipherPage.h"

#include <QFileInfo>
#include <QScopeGuard>

#include "app/pages/OutputClaims.h"
#include "app/shell/events.h"
#include "app/shell/forms.h"
#include "app/shell/keys.h"
#include "app/shell/real_path.h"
#include "crypto/files/FileReplacement.h"
#include "platform/conversions.h"
#include "ui_CipherPage.h"

namespace vexlo {
namespace {

void check_output(const QString& source, const QString& output, const QString& verb) {
    if (same_file(to_path(source), to_path(output))) {
        fail("Impossible to " + verb + " the file in the same file");
    }
    if (QFileInfo(output).isFile()) return;
    try {
        const FileReplacement trial(to_path(output));
    } catch (const ETemporaryName&) {
        throw;  // The shell says why.
    } catch (const EFileError&) {
        fail("Impossible to create the output file");
    }
}

}  // namespace

CipherPage::CipherPage(const PageContext& context, const Description& description)
    : Page(context, description.caption),
      ui_(build_form<Ui::CipherPage>(this)),
      build_(description.build),
      read_(description.read) {
    for (QWidget* parent : std::initializer_list<QWidget*>{this, ui_->Panel}) {
        for (QWidget* control : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            control->setObjectName(description.prefix + control->objectName());
        }
    }
    ui_->EditKey->setFont(fixed_width_font());

    const auto fill = [](QComboBox* box, const Items& items) {
        box->addItems(items.texts);
        box->setCurrentIndex(items.initial);
        return Choice{box, items.fallback};
    };
    mode_ = fill(ui_->CMBMode, description.modes);
    format_ = fill(ui_->CMBFormt, description.formats);
    key_length_ = fill(ui_->CMBKeyLen, description.key_lengths);

    shell_.OnClick(ui_->GenKeyBtn, this, &CipherPage::GenKeyBtnClick);
    shell_.OnClick(ui_->EncBtn, this, &CipherPage::EncBtnClick);
    shell_.OnClick(ui_->DecBtn, this, &CipherPage::DecBtnClick);
    shell_.OnClick(ui_->EncFBtn, this, &CipherPage::EncFBtnClick);
    shell_.OnClick(ui_->DenFBtn, this, &CipherPage::DenFBtnClick);
    for (QLineEdit* field : {ui_->Edit1, ui_->Edit2, ui_->TagEdit2}) {
        BrowseOnDoubleClick(field);
        on_enter(field, [this, field] { PathFieldEnter(field); });
    }
    ForgetPathFieldOnEnter(ui_->EditKey);
}

CipherPage::~CipherPage() = default;

void CipherPage::GenKeyBtnClick() {
    ui_->EditKey->setText(generate_key(KeyCharacters()));
}

void CipherPage::EncBtnClick() {
    if (!CheckKey()) return;
    Setup();
    const WaitCursor wait;
    ui_->Memo2->SetContent(from_text(Encrypt(to_text(ui_->Memo1->Content()))));
}

void CipherPage::DecBtnClick() {
    if (!CheckKey()) return;
    Setup();
    const WaitCursor wait;
    ui_->Memo1->SetContent(from_text(Decrypt(to_text(ui_->Memo2->Content()))));
}

void CipherPage::EncFBtnClick() {
    if (!CheckKey()) return;
    if (ui_->Edit1->text().isEmpty()) {
        ui_->Edit1->setFocus();
        return shell_.SetStatus(
            "You must select a File to Encrypt. Select from List above or Double Click here.",
            Shell::Sentence::complaint);
    }
    Setup();

    if (files_.EncryptAll()) {
        const QStringList sources = files_.Paths();
        // Before anything is written, so that a refusal leaves the whole list as it was. The
        // fields are empty for every file of the run.
        ui_->Edit2->clear();
        ui_->TagEdit2->clear();
        for (const QString& source : sources) {
            const QString output = EncryptedPath(source, {});
            FileReplacement::Check(to_path(output));
            if (const QString tag = TagPath(source, output); !tag.isEmpty()) {
                FileReplacement::Check(to_path(tag));
            }
        }

        OutputClaims claims(sources);
        for (const QString& source : sources) {
            ui_->Edit1->setText(source);
            ui_->Edit2->clear();
            ui_->TagEdit2->clear();
            EncryptFields(claims);
        }
        files_.Clear();
    } else {
        OutputClaims none;
        EncryptFields(none);
    }
    history_.LoadListBox2();
}

void CipherPage::EncryptFields(OutputClaims& claims) {
    const QString source = ui_->Edit1->text();
    RequireFile(source);
    const QString field = OutputField(source);
    const QString output = EncryptedPath(source, field);
    const QString tag = TagPath(source, output);
    for (const QString& path : {output, tag}) {
        if (path.isEmpty()) continue;
        check_output(source, path, "encrypt");
        claims.Claim(path, source);
    }
    if (field.isEmpty() && PlacesOutputAway() && !MayReplace(output, source)) {
        return shell_.SetStatus("\"" + source + "\" was not encrypted, and \"" + output +
                                "\" was kept.");
    }
    if (!tag.isEmpty() && !MayReplaceTag(tag, output)) {
        return shell_.SetStatus("\"" + source + "\" was not encrypted, and \"" + tag +
                                "\" was kept.");
    }

    HistoryRecord record = NewRecord();
    record.OrgFilePath = source;
    record.DstFilePath = output;
    record.TagFilePath = tag;
    record.KeyLength = RecordedKeyLength();
    record.Key = ui_->EditKey->text();
    record.EncMemo = ui_->Memo2->Content();
    record.TagMemo = ui_->TagMemo1->Content();

    // The old record keeps opening the old files until the new ones are in place.
    std::optional<qint64> expected;
    Cipher().SetOnWritten([&](std::span<TStream* const> files) {
        record.DstDigest = digest_of(*files[0]);
        expected = history_.Expect(record, files.size() > 1 ? digest_of(*files[1]) : QString());
    });
    const auto unset = qScopeGuard([this] { Cipher().SetOnWritten({}); });
    {
        const WaitCursor wait;
        EncryptFile({to_path(source), to_path(output), to_path(tag)});
    }
    ui_->Edit2->setText(output);
    ui_->TagEdit2->setText(tag);
    const bool named = !field.isEmpty() && (field != paired_.output || paired_.source.isEmpty());
    paired_ = {named ? QString() : source, output, tag};
    history_.AddToHistory(std::move(record), expected);
}

bool CipherPage::MayReplace(const QString& output, const QString& source) const {
    if (!QFileInfo::exists(output) || history_.IsOutputOf(output, source)) return true;
    return shell_.dialogs().Ask(Dialogs::Tone::warning,
                                "\"" + output + "\" already exists, and is not what \"" + source +
                                    "\" was encrypted to before. Replace it?");
}

bool CipherPage::MayReplaceTag(const QString& tag, const QString& output) const {
    const QString owner = history_.TagOwner(tag);
    if (owner.isEmpty() || real_path(owner) == real_path(output) || !QFileInfo::exists(tag)) {
        return true;
    }
    return shell_.dialogs().Ask(Dialogs::Tone::warning,
                                "\"" + tag + "\" holds the tag of \"" + owner +
                                    "\", which does not decrypt without it. Replace it?");
}

/// Counts as empty while it still names the encrypted form of another file.
QString CipherPage::OutputField(const QString& source) const {
    const QString field = ui_->Edit2->text();
    const bool left_over = field == paired_.output && !paired_.source.isEmpty() &&
                           !same_file(to_path(source), to_path(paired_.source));
    return left_over ? QString() : field;
}

void CipherPage::DenFBtnClick() {
    if (!CheckKey()) return;
    Setup();
    const QStringList inputs = Files();
    for (const QString& input : inputs) RequireFile(input);

    const QString encrypted = ui_->Edit2->text();
    const QString field = ui_->Edit1->text();
    const QString output = field.isEmpty() ? DecryptedPath(encrypted) : field;
    if (output.isEmpty()) {
        ui_->Edit1->setFocus();
        return shell_.SetStatus("You must Enter a Name for the Decrypted File here.",
                                Shell::Sentence::complaint);
    }
    for (const QString& input : inputs) check_output(input, output, "decrypt");

    // The output may be the user's original, or a file edited since it was encrypted.
    const QString question = "\"" + output +
                             "\" already exists and differs from what this decryption gives (" +
                             DifferenceAside() + "). Replace it?";
    bool kept = false;
    Cipher().SetOnReplace([&](const std::filesystem::path&) {
        // The question comes in the middle of the work, under its busy cursor.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        const auto busy_again = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        kept = !shell_.dialogs().Ask(Dialogs::Tone::warning, question);
        return !kept;
    });
    const auto unset = qScopeGuard([this] { Cipher().SetOnReplace({}); });
    {
        const WaitCursor wait;
        DecryptFile({to_path(output), to_path(encrypted), to_path(ui_->TagEdit2->text())});
    }
    if (kept) {
        return shell_.SetStatus("\"" + encrypted + "\" was not decrypted, and \"" + output +
                                "\" was kept.");
    }
    ui_->Edit1->setText(output);
    paired_ = {output, encrypted, ui_->TagEdit2->text()};
}

QString CipherPage::EncryptedPath(const QString& source, const QString& field) const {
    return field.isEmpty() ? source + ".enc" : field;
}

QString CipherPage::DecryptedPath(const QString& encrypted) const {
    return encrypted + ".dec";
}

QString CipherPage::TagPath(const QString& /*source*/, const QString& /*output*/) const {
    return {};
}

QString CipherPage::DifferenceAside() const {
    return "a wrong key gives unreadable bytes";
}

int CipherPage::RecordedKeyLength() const {
    return key_length_.ItemText().toInt();
}

QString CipherPage::KeyLengthItem(int recorded) const {
    return QString::number(recorded);
}

bool CipherPage::CheckKey() {
    return Page::CheckKey({ui_->EditKey}, ui_->EditKey);
}

Text CipherPage::Key() const {
    return to_text(ui_->EditKey->text());
}

void CipherPage::NamePanel(const QString& name, int first_label) {
    ui_->Panel->setObjectName(name);
    for (QLabel* label : {ui_->ModeLabel, ui_->FormatLabel, ui_->KeyLengthLabel, ui_->KeyLabel}) {
        label->setObjectName("Label" + QString::number(first_label++));
    }
}

void CipherPage::HideMode() {
    ui_->ModeLabel->hide();
    ui_->CMBMode->hide();
}

void CipherPage::PathFieldEnter(QLineEdit* field) {
    if (field->text().isEmpty()) shell_.SetStatus("Double Click to Locate File.");
    path_field_ = field;
}

void CipherPage::ForgetPathFieldOnEnter(QWidget* control) {
    on_enter(control, [this] { path_field_ = nullptr; });
}

void CipherPage::TakeFromList(const QString& path) {
    if (!path_field_) return;
    path_field_->setText(path);
    path_field_->setFocus();
}

QStringList CipherPage::Information() const {
    return build_(State());
}

QStringList CipherPage::Files() const {
    return {ui_->Edit2->text()};
}

void CipherPage::Restore(const QStringList& lines, const QString& folder) {
    CipherState state = State();
    const auto show = qScopeGuard([&] { Show(state); });
    read_(lines, folder, state);
}

void CipherPage::Recall(const HistoryRecord& record) {
    Show({.choices = {record.Mode, record.Format, KeyLengthItem(record.KeyLength)},
          .key = record.Key,
          .plain = record.OrgMemo,
          .result = record.EncMemo,
          .tag = record.TagMemo,
          .source_path = record.OrgFilePath,
          .output_path = record.DstFilePath,
          .tag_path = record.TagFilePath});
}

CipherState CipherPage::State() const {
    return {.choices = ChosenItems(),
            .key = ui_->EditKey->text(),
            .plain = ui_->Memo1->Content(),
            .result = ui_->Memo2->Content(),
            .tag = ui_->TagMemo1->Content(),
            .source_path = ui_->Edit1->text(),
            .output_path = ui_->Edit2->text(),
            .tag_path = ui_->TagEdit2->text()};
}

void CipherPage::Show(const CipherState& state) {
    ChooseItems(state.choices);
    ui_->EditKey->setText(state.key);
    ui_->Memo1->SetContent(state.plain);
    ui_->Memo2->SetContent(state.result);
    ui_->TagMemo1->SetContent(state.tag);
    ui_->Edit1->setText(state.source_path);
    ui_->Edit2->setText(state.output_path);
    ui_->TagEdit2->setText(state.tag_path);
    paired_ = {state.source_path, state.output_path, state.tag_path};
}

}  // namespace vexlo
