#include "app/pages/AESPage.h"

#include "app/shell/paths.h"
#include "ui_CipherPage.h"

namespace vexlo {

AESPage::AESPage(const PageContext& context)
    : AESFamilyPage(context, {.caption = "AES",
                              .prefix = "AE",
                              .modes = Modes(),
                              .formats = Formats(),
                              .key_lengths = KeyLengths(0),
                              .build = TETethAESInformation,
                              .read = CopyAESSpecks}) {
    setObjectName("TabItem6");
    ui_->EditKey->setObjectName("AEEdtKey");
    ForgetPathFieldOnEnter(ui_->Memo1);
    ForgetPathFieldOnEnter(ui_->Memo2);
    connect(ui_->GenKeyBtn, &QPushButton::clicked, ui_->Memo1, qOverload<>(&QWidget::setFocus));
}

void AESPage::SetupAESEncryption() {
    using enum TAESType;
    AESEncryption1.SetType(mode_.Of({atECB, atCBC, atOFB, atCTR}));
    AESEncryption1.SetOutputFormat(Format());
    AESEncryption1.SetKeyLength(KeyLength());
    AESEncryption1.SetKey(Key());
}

void AESPage::EncryptFile(const FilePaths& paths) {
    AESEncryption1.EncryptFileW(paths.plain, paths.encrypted);
}

void AESPage::DecryptFile(const FilePaths& paths) {
    AESEncryption1.DecryptFileW(paths.encrypted, paths.plain);
}

QString AESPage::EncryptedPath(const QString& source, const QString& field) const {
    const QString path =
        field.isEmpty() ? join_path(settings_.ROOTPATH, file_name_of(source)) : field;
    return settings_.USEENCEXT_FLG || files_.EncryptAll() ? path + ".enc" : path;
}

QString AESPage::DecryptedPath(const QString& /*encrypted*/) const {
    return {};
}

}  // namespace vexlo
