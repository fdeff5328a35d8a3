#pragma once

#include <memory>

#include "crypto/cipher/BlockCipher.h"
#include "crypto/cipher/IVCipherComponent.h"

namespace vexlo {

/// `PKCS7` pads in every mode, OFB and CTR too. With `nopadding`, ECB and CBC take whole blocks
/// only.
enum class TPaddingMode : std::uint8_t { PKCS7, nopadding };

/// A block cipher in one of the modes of SP 800-38A. A user's IV is one block. In ECB the IV is
/// unused; whether a random one is still written in front is the cipher's own layout.
///
/// Data that is cut short or badly padded raises `EZeduduVere`. Nothing here proves that a message
/// is genuine, and about one wrong key in 256 passes the padding check: use `TAESGCM` to be sure.
class TBlockCipherComponent : public TIVCipherComponent {
public:
    [[nodiscard]] TPaddingMode paddingMode() const { return FPaddingMode; }
    void SetPaddingMode(TPaddingMode mode) { FPaddingMode = mode; }

    /// An encrypted text encodes the same bytes as an encrypted file holds.
    [[nodiscard]] Text Encrypt(TextView text);
    [[nodiscard]] Text Decrypt(TextView text);

    void EncryptStream(TStream& source, TStream& destination);
    void DecryptStream(TStream& source, TStream& destination);

    void EncryptFileW(const Path& source, const Path& destination);
    void DecryptFileW(const Path& source, const Path& destination);

protected:
    enum class Mode : std::uint8_t { ecb, cbc, ofb, ctr };

    /// The codes by which this cipher reports bad data.
    struct Failures {
        crypto_status missing_iv;
        crypto_status partial_block;
        crypto_status bad_padding;
    };

    explicit TBlockCipherComponent(Failures failures) : FFailures(failures) {}

    [[nodiscard]] virtual std::size_t BlockSize() const = 0;
    [[nodiscard]] virtual Mode BlockMode() const = 0;
    [[nodiscard]] virtual std::unique_ptr<BlockCipher> MakeCipher(ByteView key) const = 0;
    /// Whether ECB with a random IV still writes one block of it first, as the other modes do.
    [[nodiscard]] virtual bool WritesIVInECB() const { return false; }

private:
    class Message;

    std::size_t RandomIVSize() const final { return BlockSize(); }
    void CheckIVLength(std::size_t length) const final;

    Failures FFailures;
    TPaddingMode FPaddingMode = TPaddingMode::PKCS7;
};

}  // namespace vexlo
