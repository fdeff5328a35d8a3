#pragma once

#include "crypto/cipher/BlockCipherComponent.h"
#include "crypto/cipher/modes.h"
#include "crypto/speck_salsa/speck.h"

namespace vexlo {

enum class TSPECKWordSizeBits : std::uint8_t { wsb16, wsb24, wsb32, wsb48, wsb64 };
enum class TSPECKKeySizeWords : std::uint8_t { ksw2, ksw3, ksw4 };
enum class TSPECKType : std::uint8_t { stECB, stCBC, stOFB };

/// SPECK for texts, streams and files. A block is two words. Starts with four key words of 32
/// bits, CBC, PKCS7, a random IV, hexa, UTF-8 and no key.
class TSPECKEncryption : public TBlockCipherComponent {
public:
    TSPECKEncryption();
    TSPECKEncryption(TSPECKWordSizeBits word_size, TSPECKKeySizeWords key_words, TextView key,
                     TSPECKType type, TPaddingMode padding, TConvertType format, TUnicode uni);
    /// The same with a user's IV.
    TSPECKEncryption(TSPECKWordSizeBits word_size, TSPECKKeySizeWords key_words, TextView key,
                     TSPECKType type, TPaddingMode padding, TConvertType format, TUnicode uni,
                     TextView iv);

    /// Not checked, so that any pair can be reached: set the word size first, then the key words.
    [[nodiscard]] TSPECKWordSizeBits wordSizeBits() const { return FWordSizeBits; }
    void SetWordSizeBits(TSPECKWordSizeBits size) { FWordSizeBits = size; }

    [[nodiscard]] TSPECKKeySizeWords keySizeWords() const { return FKeySizeWords; }
    /// Raises `Exception` when SPECK has no such key for the word size. So do `SetKey` and every
    /// operation while the two do not fit.
    void SetKeySizeWords(TSPECKKeySizeWords words);

    [[nodiscard]] TSPECKType AType() const { return FType; }
    void SetType(TSPECKType type) { FType = type; }

    [[nodiscard]] TConvertType OutputFormat() const { return outputFormat(); }

private:
    std::size_t KeySize() const final;
    std::size_t BlockSize() const final;
    Mode BlockMode() const final;
    std::unique_ptr<BlockCipher> MakeCipher(ByteView key) const final;
    /// Every mode starts with the IV block, ECB too: files of this layout are out there.
    bool WritesIVInECB() const final { return true; }

    TSPECKWordSizeBits FWordSizeBits = TSPECKWordSizeBits::wsb32;
    TSPECKKeySizeWords FKeySizeWords = TSPECKKeySizeWords::ksw4;
    TSPECKType FType = TSPECKType::stCBC;
};

}  // namespace vexlo
