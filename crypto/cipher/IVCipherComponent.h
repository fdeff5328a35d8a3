#pragma once

#include "crypto/cipher/CipherComponent.h"

namespace vexlo {

/// With `rand`, each encryption draws an IV and writes it in front of the ciphertext. With
/// `userdefined`, the property `IV` is used and nothing is written: the caller keeps it, and
/// never uses it twice with one key.
enum class TIVMode : std::uint8_t { rand, userdefined };

/// A cipher that lets the caller choose the IV.
class TIVCipherComponent : public TCipherComponent {
public:
    [[nodiscard]] TIVMode IVMode() const { return FIVMode; }
    void SetIVMode(TIVMode mode) { FIVMode = mode; }

    [[nodiscard]] TextView IV() const { return FIV.view(); }
    /// One character for each byte. A length that the cipher cannot use raises `Exception`, and
    /// the old IV stays. Leaves `IVMode` as it is.
    void SetIV(TextView iv);

protected:
    [[nodiscard]] virtual std::size_t RandomIVSize() const = 0;
    /// Raises `Exception` unless a user's IV may have this length.
    virtual void CheckIVLength(std::size_t length) const = 0;

    /// The IV of a new message. A random one is written to `destination`.
    [[nodiscard]] SecretBytes EncryptionIV(TStream& destination) const;
    /// The IV of the message in `source`. Raises `code` when it should be there and is not.
    [[nodiscard]] SecretBytes DecryptionIV(TStream& source, crypto_status code) const;

private:
    [[nodiscard]] SecretBytes UserIV() const;

    TIVMode FIVMode = TIVMode::rand;
    SecretText FIV;
};

}  // namespace vexlo
