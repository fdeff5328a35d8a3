#pragma once

#include "crypto/aes/AESKeyLength.h"
#include "crypto/cipher/BlockCipherComponent.h"

namespace vexlo {

enum class TAESType : std::uint8_t { atECB, atCBC, atOFB, atCTR };

/// AES for texts, streams and files. Starts with 128 bits, CBC, PKCS7, a random IV, hexa, UTF-8
/// and no key.
class TAESEncryption : public TBlockCipherComponent {
public:
    TAESEncryption();
    TAESEncryption(TAESKeyLength key_length, TextView key, TAESType type, TPaddingMode padding,
                   TConvertType format, TUnicode uni);
    /// The same with a user's IV.
    TAESEncryption(TAESKeyLength key_length, TextView key, TAESType type, TPaddingMode padding,
                   TConvertType format, TUnicode uni, TextView iv);

    [[nodiscard]] TAESKeyLength keyLength() const { return FKeyLength; }
    void SetKeyLength(TAESKeyLength length) { FKeyLength = length; }

    [[nodiscard]] TAESType AType() const { return FType; }
    void SetType(TAESType type) { FType = type; }

private:
    std::size_t KeySize() const final { return aes_key_size(FKeyLength); }
    std::size_t BlockSize() const final;
    Mode BlockMode() const final;
    std::unique_ptr<BlockCipher> MakeCipher(ByteView key) const final;

    TAESKeyLength FKeyLength = TAESKeyLength::kl128;
    TAESType FType = TAESType::atCBC;
};

}  // namespace vexlo
