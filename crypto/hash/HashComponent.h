#pragma once

#include <filesystem>

#include "crypto/base/CryptBase.h"

namespace vexlo {

/// What the two hash components share. A text becomes bytes by `Unicode`, and every result is a
/// text in `outputFormat`. A text that cannot be converted raises `EZeduduVere`; a setter that
/// refuses a value raises `Exception` and changes nothing.
class THashComponent : public TStreamComponent {
public:
    [[nodiscard]] int hashSizeBits() const { return FHashSizeBits; }
    void SetHashSizeBits(int bits);

    [[nodiscard]] TConvertType outputFormat() const { return FOutputFormat; }
    void SetOutputFormat(TConvertType format) { FOutputFormat = format; }

    [[nodiscard]] TUnicode Unicode() const { return FUni; }
    void SetUnicode(TUnicode uni) { FUni = uni; }

    [[nodiscard]] Text Hash(TextView text) const;

    /// Hashes all of `stream`, whatever its position, and reports `Progress`.
    Text HashStream(TStream& stream);
    /// Raises `EFileError` for a file that cannot be opened, or read to its end.
    Text HashFile(const std::filesystem::path& path);

    /// The key is taken as one byte for each character, whatever `Unicode` is.
    [[nodiscard]] Text HMAC(TextView text, TextView key) const;

    /// Gives 0 when the bytes that `tag` encodes begin with the HMAC, and otherwise
    /// `status::sha2_hmac_mismatch` or `status::sha3_hmac_mismatch`, also for a tag that does not
    /// decode in `outputFormat`. Takes the same time wherever they differ.
    [[nodiscard]] crypto_status VerifyHMAC(TextView text, TextView key, TextView tag) const;

protected:
    THashComponent() = default;
    THashComponent(TConvertType format, TUnicode uni) : FOutputFormat(format), FUni(uni) {}

    /// The text of the `hashSizeBits` / 8 bytes that `compute` writes; raises the status it gives.
    Text Result(const std::function<crypto_status(ByteSpan output)>& compute) const;

    /// Runs the rest of `stream` through `core`. `Progress` takes every value that it would if the
    /// stream were read `step` bytes at a time.
    template <class Core>
    void Digest(Core core, TStream& stream, std::size_t step, ByteSpan output) {
        Pump(stream, ChunkSize(stream.Size(), step), [&](ByteView chunk) { core.Update(chunk); });
        core.Finish(output);
    }

private:
    static std::size_t ChunkSize(std::uint64_t stream_size, std::size_t step);
    SecretBytes Mac(TextView text, TextView key) const;

    /// Raises `Exception` for a size that the component does not offer.
    virtual void CheckSize(int bits) const = 0;
    virtual crypto_status DigestOf(ByteView message, ByteSpan output) const = 0;
    virtual crypto_status DigestOf(TStream& stream, ByteSpan output) = 0;
    virtual crypto_status MacOf(ByteView message, ByteView key, ByteSpan output) const = 0;
    virtual crypto_status MismatchCode() const = 0;

    int FHashSizeBits = 256;
    TConvertType FOutputFormat = TConvertType::hexa;
    TUnicode FUni = TUnicode::yesUni;
};

}  // namespace vexlo
