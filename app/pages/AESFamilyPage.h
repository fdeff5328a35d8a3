#pragma once

#include "app/pages/CipherPage.h"
#include "crypto/aes/AESObj.h"

namespace vexlo {

/// The items that the AES and AES GCM pages have in common. Both start at OFB, hexa and 192 bits.
class AESFamilyPage : public CipherPage {
protected:
    using CipherPage::CipherPage;

    static Items Modes() { return {{"ECB", "CBC", "OFB", "CTR"}, 2, 2}; }
    static Items Formats() { return {{"base32", "base64", "base64Url", "hexa"}, 3, 3}; }
    static Items KeyLengths(int fallback) { return {{"128", "192", "256"}, 1, fallback}; }

    [[nodiscard]] TConvertType Format() const {
        using enum TConvertType;
        return format_.Of({base32, base64, base64url, hexa});
    }

    [[nodiscard]] TAESKeyLength KeyLength() const {
        using enum TAESKeyLength;
        return key_length_.Of({kl128, kl192, kl256});
    }

    int KeyCharacters() const override { return key_length_.Of({16, 24, 32}); }
};

}  // namespace vexlo
