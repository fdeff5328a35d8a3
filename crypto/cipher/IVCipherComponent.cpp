/*
 * Chooses where a message's IV comes from: the stored user text, or random bytes that encryption
 * puts in the stream and decryption reads back.
 */
#include "crypto/cipher/IVCipherComponent.h"

#include "crypto/base/text.h"

namespace vexlo {

void TIVCipherComponent::SetIV(TextView iv) {
    CheckIVLength(iv.size());
    FIV = ByteText(iv);
}

SecretBytes TIVCipherComponent::EncryptionIV(TStream& destination) const {
    return FIVMode == TIVMode::userdefined ? UserIV() : WriteRandomIV(RandomIVSize(), destination);
}

SecretBytes TIVCipherComponent::DecryptionIV(TStream& source, crypto_status code) const {
    return FIVMode == TIVMode::userdefined ? UserIV() : ReadIV(RandomIVSize(), source, code);
}

SecretBytes TIVCipherComponent::UserIV() const {
    // Checked again because the length required may have changed since SetIV, and an IV never set
    // is empty.
    CheckIVLength(IV().size());
    return text_to_bytes(IV(), TUnicode::noUni);
}

}  // namespace vexlo
