#pragma once

#include "app/pages/AESFamilyPage.h"
#include "crypto/aes/AESObj.h"

namespace vexlo {

/// Unlike the other pages, encrypts into the data folder unless told otherwise.
class AESPage : public AESFamilyPage {
public:
    explicit AESPage(const PageContext& context);

    void Setup() override { SetupAESEncryption(); }

private:
    void SetupAESEncryption();

    TCipherComponent& Cipher() override { return AESEncryption1; }
    Text Encrypt(TextView plain) override { return AESEncryption1.Encrypt(plain); }
    Text Decrypt(TextView encrypted) override { return AESEncryption1.Decrypt(encrypted); }
    void EncryptFile(const FilePaths& paths) override;
    void DecryptFile(const FilePaths& paths) override;
    QString EncryptedPath(const QString& source, const QString& field) const override;
    QString DecryptedPath(const QString& encrypted) const override;
    bool PlacesOutputAway() const override { return true; }

    TAESEncryption AESEncryption1;
};

}  // namespace vexlo
