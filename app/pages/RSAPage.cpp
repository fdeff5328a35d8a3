/*
 * Generates RSA keys, encrypts, decrypts, signs and verifies with them, and saves a result
 * together with a history record. The operations on text start with Prepare, which loads the
 * chosen items and the keys into RSAEncSign1 and stops when a needed key is blank. The key fields
 * hold text in the format of RSACMBFormt, and Convert1 translates between that form and the
 * component's. State and Show carry the whole form to and from history records and information
 * texts.
 */
#include "app/pages/RSAPage.h"

#include <QFileInfo>
#include <QScopeGuard>

#include "app/shell/events.h"
#include "app/shell/forms.h"
#include "app/shell/text_form.h"
#include "crypto/files/FileReplacement.h"
#include "platform/conversions.h"
#include "ui_RSAPage.h"

namespace vexlo {
namespace {

// The order must be that of the items in RSACMBFormt, since RSACMBFormt_HLDIDX indexes this table
// directly.
constexpr TConvertType formats[] = {TConvertType::hexa, TConvertType::base64,
                                    TConvertType::base64url, TConvertType::base32};

// WithdrawVerdict recognises a verdict by comparing the status line with this same text.
constexpr auto verified = "Verification Complete";

/// "2048" of "2048 bits".
QString bits_of(const QString& key_length_item) {
    // A bare "2048" comes through unchanged, which MatchKeyLength relies on.
    return key_length_item.left(4);
}

}  // namespace

RSAPage::RSAPage(const PageContext& context)
    : Page(context, "RSA"), ui_(build_form<Ui::RSAPage>(this)) {
    mode_ = {ui_->RSACMBType, 1};
    format_ = {ui_->RSACMBFormt, 3};
    key_length_ = {ui_->RSACMBKEYLEN, 2};

    connect(ui_->RSACMBFormt, &QComboBox::currentIndexChanged, this,
            [this] { shell_.Run([this] { RSACMBFormtChange(); }); });
    shell_.OnClick(ui_->RSAGenKeyBtn, this, &RSAPage::RSAGenKeyBtnClick);
    shell_.OnClick(ui_->RSAEncBtn, this, &RSAPage::RSAEncBtnClick);
    shell_.OnClick(ui_->RSADecBtn, this, &RSAPage::RSADecBtnClick);
    shell_.OnClick(ui_->RSASgnBtn, this, &RSAPage::RSASgnBtnClick);
    shell_.OnClick(ui_->RSAVerfBtn, this, &RSAPage::RSAVerfBtnClick);
    shell_.OnClick(ui_->RSASavFleBtn, this, &RSAPage::RSASavFleBtnClick);
    BrowseOnDoubleClick(ui_->RSAEdit4);

    for (QLineEdit* field : KeyFields()) {
        field->setFont(fixed_width_font());
        // The last focus decides what RSASavFleBtnClick saves: the plain or encrypted memo selects
        // RSAMemo2, the message or signature memo selects RSAMemo4, and a key field clears the
        // choice.
        on_enter(field, [this] { memo_to_save_ = nullptr; });
        // A verdict holds for the keys, message and signature that were checked, so a change to
        // one of them takes it back.
        connect(field, &QLineEdit::textChanged, this, &RSAPage::WithdrawVerdict);
    }
    for (Memo* memo : {ui_->RSAMemo1, ui_->RSAMemo2}) {
        on_enter(memo, [this] { memo_to_save_ = ui_->RSAMemo2; });
    }
    for (Memo* memo : {ui_->RSAMemo3, ui_->RSAMemo4}) {
        on_enter(memo, [this] { memo_to_save_ = ui_->RSAMemo4; });
        connect(memo, &Memo::textChanged, this, &RSAPage::WithdrawVerdict);
    }
}

RSAPage::~RSAPage() = default;

void RSAPage::SetupRSAEncryption() {
    using enum TRSAKeyLength;
    RSAEncSign1.SetKeyLength(key_length_.Of({kl2048, kl3072, kl4096}));
    RSAEncSign1.SetOutputFormat(format_.Of(formats));
    // Must precede KeyOf, PrivateExponentFor and RememberPrivateKey, which read keys in the format
    // set here.
    Convert1.SetType(format_.Of(formats));
}

void RSAPage::RSACMBFormtChange() {
    // When a key cannot be converted, the box goes back to the format that the keys are still in.
    auto go_back = qScopeGuard([this] {
        // Without the blocker, going back would fire this handler again.
        const QSignalBlocker silence(ui_->RSACMBFormt);
        ui_->RSACMBFormt->setCurrentIndex(RSACMBFormt_HLDIDX);
    });
    // The new texts are gathered first and written after the last conversion, so a failure on the
    // third key leaves the first two untouched. From item 0 to item 1, for example, the keys go
    // from hexa to base64, and on failure the box returns to item 0.
    QStringList keys;
    for (const QLineEdit* field : KeyFields()) {
        keys << from_text(TConvert::Recode(to_text(field->text()), formats[RSACMBFormt_HLDIDX],
                                           format_.Of(formats)));
    }
    go_back.dismiss();

    for (QLineEdit* field : KeyFields()) field->setText(keys.takeFirst());
    RSACMBFormt_HLDIDX = format_.Index();
}

void RSAPage::RSAGenKeyBtnClick() {
    const WaitCursor wait;
    // Puts the earlier status back if generation raises; success dismisses it.
    auto restore = qScopeGuard([this, before = shell_.Status()] { shell_.SetStatus(before); });
    shell_.SetStatus("Generating Keys. Please Wait, this may take a few minutes.");
    // Lets the message appear before the long work blocks the window, while clicks and keys are
    // held back.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    SetupRSAEncryption();
    RSAEncSign1.GenerateKeys();
    // Lets the user blank the private key field and still decrypt or sign with this modulus.
    RememberPrivateKey(RSAEncSign1.modulus(), RSAEncSign1.PrivateExponent());
    const auto show = [this](QLineEdit* field, TextView key) {
        field->setText(from_text(Convert1.KeyTRSAEncSignToKeyRSAOpenSSL(key)));
        // Brings the start of the long key into view.
        field->home(false);
    };
    show(ui_->RSAEditKey1, RSAEncSign1.modulus());
    show(ui_->RSAEditKey2, RSAEncSign1.PrivateExponent());
    show(ui_->RSAEditKey3, RSAEncSign1.PublicExponent());

    restore.dismiss();
    shell_.SetStatus("Generating Keys Finished.");
    ui_->RSAMemo1->setFocus();
}

void RSAPage::RSAEncBtnClick() {
    if (!Prepare(Exponent::public_one)) return;
    ui_->RSAMemo2->SetContent(from_text(RSAEncSign1.Encrypt(to_text(ui_->RSAMemo1->Content()))));
    shell_.SetStatus("RSA Encryption Complete.");
}

void RSAPage::RSADecBtnClick() {
    if (!Prepare(Exponent::private_one)) return;
    Text plain = RSAEncSign1.Decrypt(to_text(ui_->RSAMemo2->Content()));
    // With two NULs before "Hi" the search gives 2 and "Hi" remains. When there is nothing but
    // NULs it gives npos, and the text becomes empty.
    plain.erase(0, plain.find_first_not_of(u'\0'));  // The component fills the front with NULs.
    ui_->RSAMemo1->SetContent(from_text(plain));
    shell_.SetStatus("RSA Decryption Complete.");
}

void RSAPage::RSASgnBtnClick() {
    if (!Prepare(Exponent::private_one)) return;
    ui_->RSAMemo4->SetContent(from_text(RSAEncSign1.Sign(to_text(ui_->RSAMemo3->Content()))));
}

void RSAPage::RSAVerfBtnClick() {
    // Goes first, so that an earlier success cannot outlast a check that stops or raises.
    WithdrawVerdict();
    if (!Prepare(Exponent::public_one)) return;
    const crypto_status verdict =
        RSAEncSign1.Verify(to_text(ui_->RSAMemo3->Content()), to_text(ui_->RSAMemo4->Content()));
    shell_.SetStatus(verdict == status::ok ? verified : "Verification Failed");
}

void RSAPage::WithdrawVerdict() {
    if (shell_.Status() == verified) shell_.SetStatus({});
}

bool RSAPage::Prepare(Exponent exponent) {
    // The private key field is left out of this check, because PrivateExponentFor can supply a
    // remembered one. Even decryption and signing need the public exponent field filled.
    if (!CheckKey({ui_->RSAEditKey1, ui_->RSAEditKey3}, ui_->RSAGenKeyBtn)) return false;
    SetupRSAEncryption();
    // One mode item sets both paddings: OAEP goes with PSS, and the two PKCS #1 v1.5 schemes go
    // together.
    RSAEncSign1.SetEncType(mode_.Of({TRSAEncType::oaep, TRSAEncType::epkcs1_5}));
    RSAEncSign1.SetSignType(mode_.Of({TRSASignType::pss, TRSASignType::spkcs1_5}));

    const Text modulus = KeyOf(ui_->RSAEditKey1);
    RSAEncSign1.SetModulus(modulus);
    if (exponent == Exponent::public_one) {
        RSAEncSign1.SetPublicExponent(KeyOf(ui_->RSAEditKey3));
    } else {
        const Text private_exponent = PrivateExponentFor(modulus);
        RSAEncSign1.SetPrivateExponent(private_exponent);
        RememberPrivateKey(modulus, private_exponent);
    }
    return true;
}

Text RSAPage::PrivateExponentFor(TextView modulus) const {
    if (Text typed = KeyOf(ui_->RSAEditKey2); !typed.empty()) return typed;
    // Another key's exponent would make signatures that nobody can verify.
    if (decode(modulus, Convert1.AType()) != last_modulus_) {
        fail("You must Enter the Private Key that belongs to this Public Key.");
    }
    // Encoded afresh in the current format, which may differ from the one it was remembered in.
    return Convert1.CharToFormat(last_private_exponent_);
}

void RSAPage::RememberPrivateKey(TextView modulus, TextView exponent) {
    last_modulus_ = decode(modulus, Convert1.AType());
    last_private_exponent_ = decode(exponent, Convert1.AType());
}

Text RSAPage::KeyOf(const QLineEdit* field) const {
    return Convert1.KeyRSAOpenSSLToKeyTRSAEncSign(to_text(field->text()));
}

std::array<QLineEdit*, 3> RSAPage::KeyFields() const {
    return {ui_->RSAEditKey1, ui_->RSAEditKey2, ui_->RSAEditKey3};
}

void RSAPage::RSASavFleBtnClick() {
    const QString path = ui_->RSAEdit4->text();
    if (path.isEmpty()) return;
    if (!memo_to_save_) {
        return shell_.SetStatus("Click in the Encrypted Text or in the Signature to choose it.",
                                Shell::Sentence::complaint);
    }
    if (QFileInfo::exists(path)) fail("This File already exists !");

    HistoryRecord record = NewRecord();
    // The text comes from a memo and not from a file, so both paths name the saved one.
    record.OrgFilePath = record.DstFilePath = path;
    record.KeyLength = bits_of(key_length_.ItemText()).toInt();
    record.Key = ui_->RSAEditKey1->text();
    record.ExtraField = ui_->RSAEditKey2->text();
    record.XtraKey = ui_->RSAEditKey3->text();
    record.EncMemo = ui_->RSAMemo2->Content();

    FileReplacement file(to_path(path));
    file.Write(view_of(to_byte_form(lines_of(memo_to_save_->Content()))));
    // Taken before the commit, because the expected record must already carry the digest.
    record.DstDigest = digest_of(file);
    // The keys may exist nowhere else: they are kept before the file takes its place.
    const qint64 expected = history_.Expect(record, {});
    file.Commit();
    shell_.SetStatus("File: " + path + " Saved.");
    // Handing over `expected` ties this entry to the one announced before the commit.
    history_.AddToHistory(std::move(record), expected);
    history_.LoadListBox2();
}

int RSAPage::MatchKeyLength(const QString& text) const {
    // "2048" from a history record and "2048 bits" from the box both become "2048 bits".
    return Page::MatchKeyLength(bits_of(text) + " bits");
}

QStringList RSAPage::Information() const {
    return TETethRSAInformation(State());
}

QStringList RSAPage::Files() const {
    return {ui_->RSAEdit4->text()};
}

void RSAPage::Restore(const QStringList& lines, const QString& folder) {
    RSAState state = State();
    // Runs even when CopyRSASpecks raises, so whatever it had put into `state` by then is shown.
    // The exception still reaches EncryptTab::Restore.
    const auto show = qScopeGuard([&] { Show(state); });
    CopyRSASpecks(lines, folder, state);
}

void RSAPage::Recall(const HistoryRecord& record) {
    // Starts from the present form, so the message and signature, which a record does not carry,
    // stay as they are.
    RSAState state = State();
    state.choices = {record.Mode, record.Format, QString::number(record.KeyLength)};
    state.modulus = record.Key;
    state.private_exponent = record.ExtraField;
    state.public_exponent = record.XtraKey;
    state.ciphertext = record.EncMemo;
    state.path = record.DstFilePath;
    Show(state);
}

RSAState RSAPage::State() const {
    return {.choices = ChosenItems(),
            .modulus = ui_->RSAEditKey1->text(),
            .private_exponent = ui_->RSAEditKey2->text(),
            .public_exponent = ui_->RSAEditKey3->text(),
            .ciphertext = ui_->RSAMemo2->Content(),
            .message = ui_->RSAMemo3->Content(),
            .signature = ui_->RSAMemo4->Content(),
            .path = ui_->RSAEdit4->text()};
}

void RSAPage::Show(const RSAState& state) {
    // The keys that are about to go must not be converted: they may not be valid.
    for (QLineEdit* field : KeyFields()) field->clear();
    // Comes before the keys are written: a change of format runs RSACMBFormtChange, which then
    // recodes empty fields and moves RSACMBFormt_HLDIDX along. Keys written earlier are already in
    // the new format and would be recoded from the old one.
    ChooseItems(state.choices);
    ui_->RSAEditKey1->setText(state.modulus);
    ui_->RSAEditKey2->setText(state.private_exponent);
    ui_->RSAEditKey3->setText(state.public_exponent);
    ui_->RSAMemo2->SetContent(state.ciphertext);
    ui_->RSAMemo3->SetContent(state.message);
    ui_->RSAMemo4->SetContent(state.signature);
    ui_->RSAEdit4->setText(state.path);
}

}  // namespace vexlo
