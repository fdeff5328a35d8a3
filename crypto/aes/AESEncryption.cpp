/*
 * Fits AES to the general block cipher component: the constructors apply the settings through the
 * setters, and the overrides supply block size, mode and cipher.
 */
#include "crypto/aes/AESEncryption.h"

#include "crypto/aes/aes.h"

namespace vexlo {

TAESEncryption::TAESEncryption()
    : TBlockCipherComponent(
          {status::aes_missing_iv, status::aes_partial_block, status::aes_bad_padding}) {}

TAESEncryption::TAESEncryption(TAESKeyLength key_length, TextView key, TAESType type,
                               TPaddingMode padding, TConvertType format, TUnicode uni)
    : TAESEncryption() {
    // Set before the key, so that `KeySize()` already answers for the new length when `SetKey`
    // runs.
    SetKeyLength(key_length);
    SetKey(key);
    SetType(type);
    SetPaddingMode(padding);
    SetOutputFormat(format);
    SetUnicode(uni);
}

TAESEncryption::TAESEncryption(TAESKeyLength key_length, TextView key, TAESType type,
                               TPaddingMode padding, TConvertType format, TUnicode uni, TextView iv)
    : TAESEncryption(key_length, key, type, padding, format, uni) {
    // The delegated constructor leaves the IV mode alone, so it is switched here before the IV is
    // given.
    SetIVMode(TIVMode::userdefined);
    SetIV(iv);
}

std::size_t TAESEncryption::BlockSize() const {
    return aes_block_size;
}

TAESEncryption::Mode TAESEncryption::BlockMode() const {
    switch (FType) {
        case TAESType::atECB: return Mode::ecb;
        case TAESType::atCBC: return Mode::cbc;
        case TAESType::atOFB: return Mode::ofb;
        case TAESType::atCTR: return Mode::ctr;
    }
    // Reached by a value outside the four enumerators, which a cast can produce.
    throw Exception("Unknown AES mode");
}

std::unique_ptr<BlockCipher> TAESEncryption::MakeCipher(ByteView key) const {
    return make_aes(key);
}

}  // namespace vexlo
