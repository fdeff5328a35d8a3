#pragma once

#include "crypto/cipher/CipherComponent.h"
#include "crypto/speck_salsa/Salsa20.h"

namespace vexlo {

enum class TSalsaKeyLength : std::uint8_t { skl128, skl256 };

/// Salsa20 for texts, streams and files, behind a random 8-byte nonce. Starts with 128 bits, hexa,
/// UTF-8 and no key.
///
/// Prefer `TAESGCM`. In this format the first two 64-byte blocks share their keystream (see
/// `Salsa20`), so whoever knows one of them can read the other; and a wrong key or damaged data
/// goes unnoticed.
class TSalsaEncryption : public TCipherComponent {
public:
    TSalsaEncryption() = default;
    TSalsaEncryption(TSalsaKeyLength key_length, TextView key, TConvertType format, TUnicode uni);

    [[nodiscard]] TSalsaKeyLength keyLength() const { return FKeyLength; }
    void SetKeyLength(TSalsaKeyLength length) { FKeyLength = length; }

    /// An encrypted text is the nonce's text and then the ciphertext's, each encoded by itself.
    [[nodiscard]] Text Encrypt(TextView text);
    [[nodiscard]] Text Decrypt(TextView text);

    void EncryptStream(TStream& source, TStream& destination);
    void DecryptStream(TStream& source, TStream& destination);

    void EncryptFile(const Path& source, const Path& destination);
    void DecryptFile(const Path& source, const Path& destination);

private:
    std::size_t KeySize() const final;
    void Crypt(ByteView key, ByteView nonce, TStream& source, TStream& destination);

    TSalsaKeyLength FKeyLength = TSalsaKeyLength::skl128;
};

}  // namespace vexlo
