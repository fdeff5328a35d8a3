/*
 * Declares the SPECK version of the cipher page, whose overrides forward the base's text and file
 * operations to one component.
 */
#pragma once

#include "app/pages/CipherPage.h"
#include "crypto/speck_salsa/SPECKObj.h"

namespace vexlo {

class SPECKPage : public CipherPage {
public:
    explicit SPECKPage(const PageContext& context);

    void Setup() override { SetupSPKEncryption(); }

private:
    void SetupSPKEncryption();

    int KeyCharacters() const override;
    TCipherComponent& Cipher() override { return SPECKEncryption1; }
    Text Encrypt(TextView plain) override { return SPECKEncryption1.Encrypt(plain); }
    Text Decrypt(TextView encrypted) override { return SPECKEncryption1.Decrypt(encrypted); }
    void EncryptFile(const FilePaths& paths) override;
    void DecryptFile(const FilePaths& paths) override;
    // These two must stay inverses: the first turns the chosen item into the number that a record
    // keeps, the second turns that number back into the item's text.
    int RecordedKeyLength() const override;
    QString KeyLengthItem(int recorded) const override;

    TSPECKEncryption SPECKEncryption1;
};

}  // namespace vexlo
