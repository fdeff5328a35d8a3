/*
 * Declares the SHA-2 form of the hash component, which supplies just the hooks that the base class
 * calls.
 */
#pragma once

#include "crypto/hash/HashComponent.h"

namespace vexlo {

/// SHA-256, SHA-384 or SHA-512, as `hashSizeBits` says.
class TSHA2Hash : public THashComponent {
public:
    // Keeps the base defaults: 256 bits, `hexa` output and `yesUni` text.
    TSHA2Hash() = default;
    TSHA2Hash(int bits, TConvertType format, TUnicode uni);

private:
    void CheckSize(int bits) const override;
    crypto_status DigestOf(ByteView message, ByteSpan output) const override;
    crypto_status DigestOf(TStream& stream, ByteSpan output) override;
    crypto_status MacOf(ByteView message, ByteView key, ByteSpan output) const override;
    crypto_status MismatchCode() const override { return status::sha2_hmac_mismatch; }
};

}  // namespace vexlo
