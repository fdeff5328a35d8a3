#pragma once

#include "crypto/aes/AESKeyLength.h"
#include "crypto/aes/Gcm.h"
#include "crypto/cipher/IVCipherComponent.h"

namespace vexlo {

/// AES-GCM for texts, streams and files, with the tag kept apart from the ciphertext. A random IV
/// has 12 bytes, a user's any length but zero. Starts with 128 bits, a random IV, no additional
/// data, hexa, UTF-8 and no key.
///
/// The verifying methods give 0, or `status::gcm_tag_mismatch` for a tag that is wrong or has the
/// wrong length. They then hand out no plaintext and leave their destination as it was. Every
/// other failure raises `Exception`.
class TAESGCM : public TIVCipherComponent {
public:
    TAESGCM() = default;
    TAESGCM(TAESKeyLength key_length, TextView key, TConvertType format, TUnicode uni);
    /// The same with a user's IV of `iv_length` characters.
    TAESGCM(TAESKeyLength key_length, TextView key, TConvertType format, TUnicode uni,
            std::size_t iv_length, TextView iv);

    [[nodiscard]] TAESKeyLength keyLength() const { return FKeyLength; }
    void SetKeyLength(TAESKeyLength length) { FKeyLength = length; }

    /// Always 128: any other size raises `Exception`, since a shorter tag is easier to forge.
    [[nodiscard]] int tagSizeBits() const { return 8 * Gcm::tag_size; }
    void SetTagSizeBits(int bits);

    /// The length in bytes of the IV that the next operation uses.
    [[nodiscard]] std::size_t IVLength() const;

    /// Data that the tag vouches for, but that is not written. One character for each byte.
    [[nodiscard]] TextView additionalData() const { return FAdditionalData.view(); }
    void SetAdditionalData(TextView data);

    /// The ciphertext and the tag are texts in `outputFormat`.
    [[nodiscard]] Text EncryptAndGenerate(TextView text, Text& tag);
    [[nodiscard]] crypto_status DecryptAndVerify(TextView text, TextView tag, Text& plain);

    /// The tag is 16 raw bytes.
    void EncryptAndGenerateFromStream(TStream& source, TStream& destination, TStream& tag);
    /// Reads `source` twice, first only to verify it. Should it change in between, this raises
    /// `Exception` before any changed byte is decrypted.
    [[nodiscard]] crypto_status DecryptAndVerifyFromStream(TStream& source, TStream& destination,
                                                           TStream& tag);

    /// Both files are on the disk before either replaces anything.
    void EncryptAndGenerateFromFile(const Path& source, const Path& destination, const Path& tag);
    /// First puts back a pair that a crash left half new beside `tag`. Gives 0 also when the tag
    /// matched and `OnReplace` kept the destination, which is then untouched.
    [[nodiscard]] crypto_status DecryptAndVerifyFromFile(const Path& source,
                                                         const Path& destination, const Path& tag);

private:
    std::size_t KeySize() const final { return aes_key_size(FKeyLength); }
    std::size_t RandomIVSize() const final { return 12; }
    void CheckIVLength(std::size_t length) const final;

    [[nodiscard]] Gcm Begin(ByteView key, ByteView iv) const;
    [[nodiscard]] Gcm BeginDecryption(TStream& source) const;
    /// Decrypts and verifies in one pass: nobody may see `draft` unless this gives 0.
    [[nodiscard]] crypto_status DecryptToDraft(TStream& source, TStream& draft, ByteView tag);

    template <class Place>
    static void RequireAllDistinct(const Place& source, const Place& destination,
                                   const Place& tag) {
        RequireDistinct(source, destination);
        RequireDistinct(source, tag);
        RequireDistinct(destination, tag);
    }

    TAESKeyLength FKeyLength = TAESKeyLength::kl128;
    SecretText FAdditionalData;
};

}  // namespace vexlo
