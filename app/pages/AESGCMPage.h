#pragma once

#include "app/pages/AESFamilyPage.h"
#include "crypto/aes/AESObj.h"

namespace vexlo {

/// Keeps a tag beside each result, and decrypts nothing whose tag is wrong.
class AESGCMPage : public AESFamilyPage {
public:
    explicit AESGCMPage(const PageContext& context);

    void Setup() override { SetupAESGCMEncryption(); }
    QStringList Files() const override;

private:
    void SetupAESGCMEncryption();

    TCipherComponent& Cipher() override { return AESGCM1; }
    Text Encrypt(TextView plain) override;
    Text Decrypt(TextView encrypted) override;
    void EncryptFile(const FilePaths& paths) override;
    void DecryptFile(const FilePaths& paths) override;
    QString EncryptedPath(const QString& source, const QString& field) const override;
    QString TagPath(const QString& source, const QString& output) const override;
    QString DifferenceAside() const override { return "the tag shows that the key is right"; }
    /// Raises a failed decryption's status, after saying in the status line what a wrong tag means.
    void Verdict(crypto_status status, const QString& what);

    TAESGCM AESGCM1;
};

}  // namespace vexlo
