#include "app/pages/AESGCMPage.h"

#include <QFileInfo>

#include "app/shell/real_path.h"
#include "platform/conversions.h"
#include "ui_CipherPage.h"

namespace vexlo {

AESGCMPage::AESGCMPage(const PageContext& context)
    : AESFamilyPage(context, {.caption = "AES GCM",
                              .prefix = "AEG",
                              .modes = Modes(),
                              .formats = Formats(),
                              .key_lengths = KeyLengths(2),
                              .build = TETethAESGCMInformation,
                              .read = CopyAESGCMSpecks}) {
    setObjectName("TabItem7");
    HideMode();
    for (QWidget* control : std::initializer_list<QWidget*>{ui_->TagLabel, ui_->TagMemo1,
                                                            ui_->TagFileLabel, ui_->TagEdit2}) {
        control->show();
    }
}

void AESGCMPage::SetupAESGCMEncryption() {
    AESGCM1.SetKeyLength(KeyLength());
    AESGCM1.SetOutputFormat(Format());
    AESGCM1.SetTagSizeBits(128);
    AESGCM1.SetKey(Key());
}

Text AESGCMPage::Encrypt(TextView plain) {
    Text tag;
    Text encrypted = AESGCM1.EncryptAndGenerate(plain, tag);
    ui_->TagMemo1->SetContent(from_text(tag));
    return encrypted;
}

Text AESGCMPage::Decrypt(TextView encrypted) {
    Text plain;
    Verdict(AESGCM1.DecryptAndVerify(encrypted, to_text(ui_->TagMemo1->Content()), plain),
            "the text");
    return plain;
}

void AESGCMPage::EncryptFile(const FilePaths& paths) {
    AESGCM1.EncryptAndGenerateFromFile(paths.plain, paths.encrypted, paths.tag);
}

void AESGCMPage::DecryptFile(const FilePaths& paths) {
    Verdict(AESGCM1.DecryptAndVerifyFromFile(paths.encrypted, paths.plain, paths.tag), "the file");
}

QString AESGCMPage::EncryptedPath(const QString& source, const QString& field) const {
    return field.isEmpty() ? source + (settings_.USEENCEXT_FLG ? ".enc" : "@") : field;
}

QString AESGCMPage::TagPath(const QString& source, const QString& output) const {
    const QString field = ui_->TagEdit2->text();
    // The field may still name the tag of the file before, which cannot be decrypted without it.
    const bool left_over = field == paired_.tag && output != paired_.output;
    if (!field.isEmpty() && !left_over) return field;

    // Beside the output, so that the two stay together. The usual name follows the source, but
    // when it keeps the tag of another output, one of this output's own is taken.
    const QString own = output + ".tag";
    const QFileInfo source_file(source), output_file(output);
    if (real_path(source_file.absolutePath()) != real_path(output_file.absolutePath())) return own;
    const QString usual = source + ".tag";
    const QString owner = usual == paired_.tag ? paired_.output : history_.TagOwner(usual);
    const bool taken =
        !owner.isEmpty() && real_path(owner) != real_path(output) && QFileInfo::exists(usual);
    return taken ? own : usual;
}

void AESGCMPage::Verdict(crypto_status status, const QString& what) {
    if (status == status::gcm_tag_mismatch) {
        shell_.SetStatus("The tag does not match: the key is wrong, or " + what +
                             " or its tag was changed. Nothing was written.",
                         Shell::Sentence::complaint);
    }
    raise_on_failure(status);
}

QStringList AESGCMPage::Files() const {
    return {ui_->Edit2->text(), ui_->TagEdit2->text()};
}

}  // namespace vexlo
