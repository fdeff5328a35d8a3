#pragma once

#include "crypto/hash/HashComponent.h"

namespace vexlo {

/// SHA-3 with a digest of 224, 256, 384 or 512 bits, or SHAKE with any whole number of bytes.
enum class TSHA3Type : std::uint8_t { tsha, txof };

/// SHA-3 or SHAKE, as `AType` says, with an output of `hashSizeBits`.
class TSHA3Hash : public THashComponent {
public:
    TSHA3Hash() = default;
    /// In `tsha`.
    TSHA3Hash(int bits, TConvertType format, TUnicode uni);
    /// In `txof`.
    TSHA3Hash(int bits, TConvertType format, TUnicode uni, int version);

    [[nodiscard]] TSHA3Type AType() const { return FType; }
    /// Keeps `hashSizeBits`. Hashing with a size that `tsha` lacks raises `status::sha3_bad_size`.
    void SetType(TSHA3Type type) { FType = type; }

    /// In `txof`, 256 selects the 128-bit variants and 512 the 256-bit ones.
    [[nodiscard]] int version() const { return FVersion; }
    void SetVersion(int version);

    // The functions of SP 800-185, with `salt` as the customisation string. They raise `Exception`
    // in `tsha`. The key of KMAC follows `Unicode`, unlike that of `HMAC`.
    [[nodiscard]] Text cSHAKEHash(TextView text, TextView salt) const;
    [[nodiscard]] Text KMACHash(TextView key, TextView text, TextView salt) const;
    [[nodiscard]] Text TupleHash(const std::vector<Text>& texts, TextView salt) const;

private:
    [[nodiscard]] bool IsXof() const { return FType == TSHA3Type::txof; }
    Text XofResult(const std::function<crypto_status(ByteSpan output)>& compute) const;

    void CheckSize(int bits) const override;
    crypto_status DigestOf(ByteView message, ByteSpan output) const override;
    crypto_status DigestOf(TStream& stream, ByteSpan output) override;
    crypto_status MacOf(ByteView message, ByteView key, ByteSpan output) const override;
    crypto_status MismatchCode() const override { return status::sha3_hmac_mismatch; }

    TSHA3Type FType = TSHA3Type::tsha;
    int FVersion = 256;
};

}  // namespace vexlo
