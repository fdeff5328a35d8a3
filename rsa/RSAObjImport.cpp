// TRSAEncSign: keys from PEM files.

#include <algorithm>

#include "rsa/RSAObj.h"
#include "rsa/pem/LibCrypto.h"
#include "rsa/pem/pem_file.h"

namespace vexlo {
namespace {

// The size must match exactly: 256 bytes give 2048 bits, but 257 bytes, for instance with an extra
// zero, give 2056 and are refused.
TRSAKeyLength key_length_of(ByteView modulus) {
    switch (8 * modulus.size()) {
        case 2048: return TRSAKeyLength::kl2048;
        case 3072: return TRSAKeyLength::kl3072;
        case 4096: return TRSAKeyLength::kl4096;
        default: throw Exception("RSA supported lengths are only 2048, 3072 and 4096 bits");
    }
}

/// Takes a line, and its line break of any system, off the front of `text`.
std::string_view take_line(std::string_view& text) {
    // Without a line break, find_first_of gives npos, so the whole text is the line and nothing
    // remains.
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    text.remove_prefix(line.size());
    // At most one break goes: "\r\n" counts as one, while "\n\n" leaves the second as an empty
    // line.
    if (text.starts_with('\r')) text.remove_prefix(1);
    if (text.starts_with('\n')) text.remove_prefix(1);
    return line;
}

bool contains(std::string_view line, std::string_view word) {
    return line.find(word) != std::string_view::npos;
}

/// Lends a password to a field for as long as it lives.
class PasswordLoan {
public:
    PasswordLoan(SecretText& field, TextView password) : field_(field) {
        field_ = SecretText(password);
    }
    PasswordLoan(const PasswordLoan&) = delete;
    PasswordLoan& operator=(const PasswordLoan&) = delete;
    // Clears the field on every way out of the borrowing scope, exceptions included.
    ~PasswordLoan() { field_ = {}; }

private:
    SecretText& field_;
};

}  // namespace

void* LoadSSLCryptoLibrary() {
    return pem::open_libcrypto();
}

int ReadKeyCallback(char* buf, int size, int /*rwflag*/, void* userdata) {
    if (!userdata || size <= 0) return 0;
    // The view is cut to the buffer: with `size` 4, a password of 5 characters gives 4 and no
    // closing zero. Each UTF-16 unit is then narrowed to its low byte, so U+0141 arrives as 0x41.
    const TextView password = static_cast<const TRSAEncSign*>(userdata)->passwd().substr(0, size);
    const int length = static_cast<int>(password.size());
    std::ranges::transform(password, buf, [](char16_t unit) { return static_cast<char>(unit); });
    if (length < size) buf[length] = '\0';
    return length;
}

void TRSAEncSign::SetwithOpenSSL(bool on) {
    if (!on) UnLoadOpenSSLLibrary();
    // Switching off does not reach the loading step. If loading fails, the flag ends up false and
    // so differs from `on`, which raises below.
    FwithOpenSSL = on && LoadOpenSSLLibrary();
    if (FwithOpenSSL != on) throw Exception("Cannot open \"OpenSSL\" library");
}

bool TRSAEncSign::LoadOpenSSLLibrary() {
    if (!FSSLmodule) FSSLmodule = pem::LibCrypto::Bind(LoadSSLCryptoLibrary());
    return FSSLmodule != nullptr;
}

const pem::LibCrypto& TRSAEncSign::LoadedLibrary() const {
    // Both are tested because they can disagree: LoadOpenSSLLibrary alone leaves the flag off, and
    // UnLoadOpenSSLLibrary alone leaves it on.
    if (!FwithOpenSSL || !FSSLmodule) throw Exception("OpenSSL is not loaded");
    return *FSSLmodule;
}

void TRSAEncSign::FromOpenSSLPublicKey(const std::filesystem::path& filePath) {
    Import(LoadedLibrary().ReadPublicKey(pem::read_file(filePath)));
}

void TRSAEncSign::FromOpenSSLCert(const std::filesystem::path& filePath) {
    Import(LoadedLibrary().ReadCertificate(pem::read_file(filePath)));
}

void TRSAEncSign::FromOpenSSLPrivateKey(const std::filesystem::path& filePath) {
    Import(LoadedLibrary().ReadPrivateKey(pem::read_file(filePath)));
}

void TRSAEncSign::FromOpenSSLEncPrivateKey(const std::filesystem::path& filePath,
                                           TextView Password) {
    // The loan has to come before the read, since ReadKeyCallback fetches the password through
    // passwd() of this object. It outlasts Import, whose assignment brings the copied password
    // back into Fpw, and then clears it.
    const PasswordLoan loan(Fpw, Password);
    Import(LoadedLibrary().ReadEncryptedKey(pem::read_file(filePath), ReadKeyCallback, this));
}

void TRSAEncSign::Import(const pem::Key& key) {
    RefuseRawFormat();
    // A writer may still refuse its text, so they work on a copy.
    TRSAEncSign staged = *this;
    // The key length goes first, because the writers below measure their texts against it.
    staged.SetKeyLength(key_length_of(key.n));
    staged.SetModulus(encode(key.n, FOutputFormat));
    staged.SetPublicExponent(encode(key.e, FOutputFormat));
    // A public key brings no private exponent; its empty text is skipped by the writer, so the old
    // one stays.
    staged.SetPrivateExponent(encode_secret(key.d, FOutputFormat).view());
    *this = std::move(staged);
}

TOpenSSLFileType TRSAEncSign::OpenSSLTypeFile(const std::filesystem::path& filePath) {
    const SecretBytes bytes = pem::read_file(filePath);
    // `rest` and the lines taken from it only view `bytes`, which must outlive them.
    std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string_view first = take_line(rest);
    if (contains(first, "BEGIN") && !rest.empty()) {
        using enum TOpenSSLFileType;
        if (contains(first, "PUBLIC")) return opensslpub;
        if (contains(first, "CERTIFICATE")) return opensslcert;
        // "BEGIN RSA PRIVATE KEY" followed by "Proc-Type: 4,ENCRYPTED" counts as encrypted. The
        // second line is taken only if the first does not already say so.
        if (contains(first, "PRIVATE")) {
            // PKCS #8 says so in the first line, the traditional form in the second.
            const bool is_encrypted =
                contains(first, "ENCRYPTED") || contains(take_line(rest), "ENCRYPTED");
            return is_encrypted ? opensslencpriv : opensslpriv;
        }
    }
    throw Exception("Bad file format");
}

}  // namespace vexlo
