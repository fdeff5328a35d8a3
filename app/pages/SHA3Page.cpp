/*
 * Hashes a typed text or a chosen file through one shared component, SHA3Hash1, and puts the
 * digest in the memo beside that source. Both button handlers first copy the form's choices into
 * the component, so a digest follows what the form says at the click. State and Show turn the form
 * into a value and back: Information needs only the first, while Restore reads the form, lets the
 * lines change the value and shows the outcome.
 */
#include "app/pages/SHA3Page.h"

#include <QScopeGuard>

#include "app/shell/forms.h"
#include "platform/conversions.h"
#include "ui_SHA3Page.h"

namespace vexlo {

SHA3Page::SHA3Page(const PageContext& context)
    : Page(context, "SHA3"), ui_(build_form<Ui::SHA3Page>(this)) {
    mode_ = {ui_->SHACMBTYPE, 1};
    format_ = {ui_->SHACMBFRMT, 3};
    key_length_ = {ui_->SHACMBLEN, 3};
    version_ = {ui_->SHACMBSIZE, 1};

    connect(ui_->SHACMBTYPE, &QComboBox::currentIndexChanged, this, &SHA3Page::SHACMBTYPEChange);
    shell_.OnClick(ui_->SHAHshBtn, this, &SHA3Page::SHAHshBtnClick);
    shell_.OnClick(ui_->SHAHshFleBtn, this, &SHA3Page::SHAHshFleBtnClick);
    BrowseOnDoubleClick(ui_->SHAEdit1);
    // The signal reports changes only, so the first visibility of the controls is set by a direct
    // call.
    SHACMBTYPEChange();
}

SHA3Page::~SHA3Page() = default;

void SHA3Page::SetupSHAEncryption() {
    using enum TConvertType;
    // The type comes first: it decides which sizes the component accepts.
    SHA3Hash1.SetType(mode_.Of({TSHA3Type::tsha, TSHA3Type::txof}));
    SHA3Hash1.SetOutputFormat(format_.Of({hexa, base64, base64url, base32}));
    // The classical list holds bits, but the size field holds bytes, so 32 there becomes 256. The
    // field is read only for an extended hash; a bad entry in it cannot stop a classical one.
    SHA3Hash1.SetHashSizeBits(SHA3Hash1.AType() == TSHA3Type::tsha
                                  ? key_length_.Of({224, 256, 384, 512})
                                  : 8 * ExtendedBytes());
    SHA3Hash1.SetVersion(version_.Of({256, 512}));
}

int SHA3Page::ExtendedBytes() const {
    constexpr int most = 1 << 20;
    // An empty field, or text that is no int, gives 0 and so falls to the range check below.
    const int bytes = ui_->SHAEdit2->text().toInt();
    if (bytes < 1 || bytes > most) {
        fail("The size must be a whole number of bytes from 1 to " + QString::number(most) + ".");
    }
    return bytes;
}

void SHA3Page::SHACMBTYPEChange() {
    for (QWidget* control : std::initializer_list<QWidget*>{ui_->SHAVersionLabel, ui_->SHACMBSIZE,
                                                            ui_->SHASizeLabel, ui_->SHAEdit2}) {
        control->setVisible(mode_.Index() != 0);
    }
}

void SHA3Page::SHAHshBtnClick() {
    SetupSHAEncryption();
    const WaitCursor wait;
    ui_->SHAMemo2->SetContent(from_text(SHA3Hash1.Hash(to_text(ui_->SHAMemo1->Content()))));
}

void SHA3Page::SHAHshFleBtnClick() {
    SetupSHAEncryption();
    RequireFile(ui_->SHAEdit1->text());
    // Comes after the settings and the path have been checked, so the wait cursor covers only the
    // hashing.
    const WaitCursor wait;
    ui_->SHAMemo3->SetContent(from_text(SHA3Hash1.HashFile(to_path(ui_->SHAEdit1->text()))));
}

QStringList SHA3Page::Information() const {
    return TETethSHA3Information(State());
}

QStringList SHA3Page::Files() const {
    return {ui_->SHAEdit1->text()};
}

void SHA3Page::Restore(const QStringList& lines, const QString& folder) {
    SHA3State state = State();
    // Runs even when an exception ends the copying, so the form then shows what the state holds by
    // that time.
    const auto show = qScopeGuard([&] { Show(state); });
    CopySHA3Specks(lines, folder, state);
}

SHA3State SHA3Page::State() const {
    return {.choices = ChosenItems(),
            .version = version_.ItemText(),
            .size = ui_->SHAEdit2->text(),
            .text = ui_->SHAMemo1->Content(),
            .text_digest = ui_->SHAMemo2->Content(),
            .file_digest = ui_->SHAMemo3->Content(),
            .path = ui_->SHAEdit1->text()};
}

void SHA3Page::Show(const SHA3State& state) {
    ChooseItems(state.choices);
    // A version that is not in the list gives -1, which leaves the box without a selection.
    ui_->SHACMBSIZE->setCurrentIndex(ui_->SHACMBSIZE->findText(state.version));
    ui_->SHAEdit2->setText(state.size);
    ui_->SHAMemo1->SetContent(state.text);
    ui_->SHAMemo2->SetContent(state.text_digest);
    ui_->SHAMemo3->SetContent(state.file_digest);
    ui_->SHAEdit1->setText(state.path);
}

}  // namespace vexlo
