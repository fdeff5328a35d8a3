/*
 * Supplies what the general cipher page needs for Salsa: its lists, the key length in characters,
 * and the file calls into the component. SetupSALSAEncryption passes on the key length, the output
 * format and the key, in that order.
 */
#include "app/pages/SalsaPage.h"

#include "app/pages/formats_by_position.h"

namespace vexlo {

SalsaPage::SalsaPage(const PageContext& context)
    : CipherPage(context, {.caption = "Salsa",
                           .prefix = "SAL",
                           .modes = {{"CBC", "CTR", "ECB", "OFB"}, 0, 0},
                           .formats = {{"hexa", "base32", "base64", "base64Url", ""}, 0, 3},
                           .key_lengths = {{"128", "256"}, 0, 1},
                           .build = TETethSalsaInformation,
                           .read = CopySalsaSpecks}) {
    setObjectName("TabItem10");
    NamePanel("Panel5", 19);
    // The setup never reads the mode, so the list has no effect on the cipher.
    HideMode();
}

void SalsaPage::SetupSALSAEncryption() {
    using enum TSalsaKeyLength;
    SalsaEncryption1.SetKeyLength(key_length_.Of({skl128, skl256}));
    SalsaEncryption1.SetOutputFormat(format_.Of(formats_by_position));
    SalsaEncryption1.SetKey(Key());
}

int SalsaPage::KeyCharacters() const {
    // One character for each 8 bits of the chosen key: 128 / 8 = 16 and 256 / 8 = 32.
    return key_length_.Of({16, 32});
}

void SalsaPage::EncryptFile(const FilePaths& paths) {
    SalsaEncryption1.EncryptFile(paths.plain, paths.encrypted);
}

void SalsaPage::DecryptFile(const FilePaths& paths) {
    SalsaEncryption1.DecryptFile(paths.encrypted, paths.plain);
}

}  // namespace vexlo
