#pragma once

#include <filesystem>
#include <memory>

#include "crypto/base/MiscObj.h"
#include "rsa/entries.h"
#include "rsa/pkcs1/encodings.h"
#include "rsa/pkcs1/mgf1.h"
#include "rsa/pkcs1/primitives.h"
#include "rsa/primes/key_pair.h"
#include "rsa/primes/primality.h"
#include "rsa/primes/provable.h"
#include "rsa/primes/random_bits.h"

namespace vexlo {

namespace pem {
class LibCrypto;
struct Key;
}  // namespace pem

enum class TRSAKeyLength : std::uint8_t { kl2048, kl3072, kl4096 };
/// The ordinals are the values of `hash_id`.
enum class TRSAhashfunction : std::uint8_t { sha1, sha256, sha384, sha512 };
enum class TRSAEncType : std::uint8_t { oaep, epkcs1_5 };
enum class TRSASignType : std::uint8_t { pss, spkcs1_5 };
enum class TOpenSSLFileType : std::uint8_t { opensslpub, opensslpriv, opensslcert, opensslencpriv };

/// Encrypts and signs texts, and signs files, with the RSA schemes of RFC 8017.
/// docs/rsa-texts.md gives the form and byte order of every text.
///
/// A method that fails raises `Exception` and changes nothing. Each refuses the format `raw`, and
/// a key text that is empty or does not decode to its full length.
class TRSAEncSign : public TCryptBase {
public:
    TRSAEncSign() = default;

    /// With a public key.
    TRSAEncSign(TRSAKeyLength keyLength, TextView modulus, TextView publicExp,
                TRSAhashfunction hashF, TConvertType outputFormat, TUnicode uni,
                TRSAEncType encT = TRSAEncType::oaep);
    TRSAEncSign(TRSAKeyLength keyLength, TextView modulus, TextView publicExp,
                TRSAhashfunction hashF, TConvertType outputFormat, TUnicode uni,
                TRSASignType signT);

    /// With a key pair. `CT` is `constantTime`.
    TRSAEncSign(TRSAKeyLength keyLength, TextView modulus, TextView publicExp, TextView privateExp,
                TRSAhashfunction hashF, TConvertType outputFormat, TUnicode uni, bool CT);
    TRSAEncSign(TRSAKeyLength keyLength, TextView modulus, TextView publicExp, TextView privateExp,
                TRSAhashfunction hashF, TConvertType outputFormat, TUnicode uni, TRSAEncType encT,
                bool CT);
    TRSAEncSign(TRSAKeyLength keyLength, TextView modulus, TextView publicExp, TextView privateExp,
                TRSAhashfunction hashF, TConvertType outputFormat, TUnicode uni, TRSASignType signT,
                bool CT);

    /// These two say how the key texts are read. Changing them leaves the texts as they are.
    [[nodiscard]] TRSAKeyLength keyLength() const { return FKeyLength; }
    void SetKeyLength(TRSAKeyLength length) { FKeyLength = length; }
    [[nodiscard]] TConvertType outputFormat() const { return FOutputFormat; }
    void SetOutputFormat(TConvertType format) { FOutputFormat = format; }

    /// The key texts, least significant byte first. Their writers test only the length, against
    /// `keyLength` and `outputFormat`; an empty text keeps the previous one.
    [[nodiscard]] Text modulus() const { return Text(FModulus.view()); }
    void SetModulus(TextView text);
    [[nodiscard]] Text PrivateExponent() const { return Text(FPrivateExponent.view()); }
    void SetPrivateExponent(TextView text);
    /// Takes the text of 3 to 32 bytes, and widens it to 32.
    [[nodiscard]] Text PublicExponent() const { return Text(FPublicExponent.view()); }
    void SetPublicExponent(TextView text);

    /// Not used by `epkcs1_5`. With `oaep` and `pss`, `sha1` only decrypts and verifies.
    [[nodiscard]] TRSAhashfunction hashFunction() const { return FHashFunction; }
    void SetHashFunction(TRSAhashfunction hash) { FHashFunction = hash; }
    [[nodiscard]] TUnicode Unicode() const { return FUni; }
    void SetUnicode(TUnicode uni) { FUni = uni; }
    [[nodiscard]] bool constantTime() const { return FConstantTime; }
    void SetConstantTime(bool on) { FConstantTime = on; }
    [[nodiscard]] TRSAEncType encType() const { return FEncType; }
    void SetEncType(TRSAEncType type) { FEncType = type; }
    [[nodiscard]] TRSASignType signType() const { return FSignType; }
    void SetSignType(TRSASignType type) { FSignType = type; }

    /// Replaces the three key texts.
    void GenerateKeys();

    [[nodiscard]] Text Encrypt(TextView m) const;
    /// The message behind one NUL character for each byte that it is shorter than the modulus.
    [[nodiscard]] Text Decrypt(TextView m) const;

    [[nodiscard]] Text Sign(TextView m) const;
    /// 0, or `status::rsa_signature_mismatch` when `s` is not a signature of `m`.
    [[nodiscard]] crypto_status Verify(TextView m, TextView s) const;

    /// As the two above, over the file's SHA-2 digest. Neither pair accepts the other's signatures.
    [[nodiscard]] Text SignFile(const std::filesystem::path& filePath) const;
    [[nodiscard]] crypto_status VerifySignatureFile(const std::filesystem::path& filePath,
                                                    TextView s) const;

    /// Switches the PEM import on, which raises when the system has no libcrypto 3, or off.
    [[nodiscard]] bool withOpenSSL() const { return FwithOpenSSL; }
    void SetwithOpenSSL(bool on);
    void SetWithOpenSSL(bool on) { SetwithOpenSSL(on); }  ///< Spelt like the other writers.
    /// The steps of `SetwithOpenSSL`. Loading tells whether the library is now there.
    [[nodiscard]] bool LoadOpenSSLLibrary();
    void UnLoadOpenSSLLibrary() { FSSLmodule.reset(); }

    /// Take `keyLength` and the key texts from a PEM file. A public key or a certificate leaves
    /// the private exponent as it is. None of them asks for a password.
    void FromOpenSSLPublicKey(const std::filesystem::path& filePath);
    void FromOpenSSLCert(const std::filesystem::path& filePath);
    void FromOpenSSLPrivateKey(const std::filesystem::path& filePath);
    void FromOpenSSLEncPrivateKey(const std::filesystem::path& filePath, TextView Password);
    /// Empty except while `FromOpenSSLEncPrivateKey` runs.
    [[nodiscard]] TextView passwd() const { return Fpw.view(); }

    /// Tells the kind of a PEM file by its first two lines. Needs no OpenSSL.
    [[nodiscard]] static TOpenSSLFileType OpenSSLTypeFile(const std::filesystem::path& filePath);

private:
    struct DecodedKey;

    [[nodiscard]] std::uint32_t KeyBytes() const { return 256 + 128 * std::uint32_t(FKeyLength); }
    [[nodiscard]] std::uint32_t KeyBits() const { return 8 * KeyBytes(); }
    [[nodiscard]] hash_id HashId() const { return static_cast<hash_id>(FHashFunction); }

    void RefuseRawFormat() const;
    void SetKeySizedText(SecretText& field, const std::string& name, TextView text);
    [[nodiscard]] DecodedKey DecodeKey(TextView exponent, const std::string& name,
                                       std::size_t size) const;
    [[nodiscard]] DecodedKey PublicKey() const;
    [[nodiscard]] DecodedKey PrivateKey() const;

    /// Messages and signatures are here in the entry points' order, least significant byte first.
    [[nodiscard]] Bytes SignBytes(const DecodedKey& key, ByteView message) const;
    [[nodiscard]] crypto_status VerifyBytes(const DecodedKey& key, ByteView message,
                                            ByteView signature) const;

    [[nodiscard]] const pem::LibCrypto& LoadedLibrary() const;
    void Import(const pem::Key& key);

    TRSAKeyLength FKeyLength = TRSAKeyLength::kl2048;
    SecretText FModulus;
    SecretText FPublicExponent;
    SecretText FPrivateExponent;
    TConvertType FOutputFormat = TConvertType::hexa;
    TUnicode FUni = TUnicode::yesUni;
    TRSAhashfunction FHashFunction = TRSAhashfunction::sha256;
    std::shared_ptr<const pem::LibCrypto> FSSLmodule;
    SecretText Fpw;
    bool FwithOpenSSL = false;
    bool FConstantTime = true;
    TRSAEncType FEncType = TRSAEncType::oaep;
    TRSASignType FSignType = TRSASignType::pss;
};

/// A new `dlopen` handle of the system's libcrypto 3, or null.
[[nodiscard]] void* LoadSSLCryptoLibrary();

/// OpenSSL's password callback, for the `TRSAEncSign` at `userdata`: writes the low byte of each
/// character of its `passwd`, and a zero, as far as `size` allows. Gives the characters written.
int ReadKeyCallback(char* buf, int size, int rwflag, void* userdata);

}  // namespace vexlo
