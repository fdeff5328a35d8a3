/*
 * Declares the Salsa version of the cipher page, built around one component that serves texts and
 * files alike.
 */
#pragma once

#include "app/pages/CipherPage.h"
#include "crypto/speck_salsa/SalsaObj.h"

namespace vexlo {

class SalsaPage : public CipherPage {
public:
    explicit SalsaPage(const PageContext& context);

    void Setup() override { SetupSALSAEncryption(); }

private:
    void SetupSALSAEncryption();

    int KeyCharacters() const override;
    TCipherComponent& Cipher() override { return SalsaEncryption1; }
    Text Encrypt(TextView plain) override { return SalsaEncryption1.Encrypt(plain); }
    Text Decrypt(TextView encrypted) override { return SalsaEncryption1.Decrypt(encrypted); }
    void EncryptFile(const FilePaths& paths) override;
    void DecryptFile(const FilePaths& paths) override;

    // Keeps the settings of the last setup, so a change on the form reaches it only through Setup.
    TSalsaEncryption SalsaEncryption1;
};

}  // namespace vexlo
