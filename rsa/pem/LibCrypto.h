#pragma once

#include <memory>

#include "crypto/base/wipe.h"

namespace vexlo::pem {

/// The numbers of an RSA key, least significant byte first. `n` and `e` have no zero bytes at the
/// top; `d` is widened to the size of `n`, and is empty in a public key.
struct Key {
    SecretBytes n, e, d;
};

using PasswordCallback = int (*)(char* buffer, int size, int writing, void* context);

/// A new `dlopen` handle of the system's libcrypto 3, or null.
[[nodiscard]] void* open_libcrypto();

/// The PEM readers of OpenSSL's libcrypto, bound at run time so that nothing else depends on it.
/// Each raises `Exception` when the text holds no RSA key of its kind, and none ever prompts.
class LibCrypto {
public:
    /// Takes over a `dlopen` handle. Gives null when the handle is null or lacks a function.
    [[nodiscard]] static std::unique_ptr<const LibCrypto> Bind(void* handle);
    ~LibCrypto();

    [[nodiscard]] Key ReadPublicKey(ByteView text) const;
    [[nodiscard]] Key ReadCertificate(ByteView text) const;
    [[nodiscard]] Key ReadPrivateKey(ByteView text) const;
    [[nodiscard]] Key ReadEncryptedKey(ByteView text, PasswordCallback password,
                                       void* context) const;

private:
    class Api;

    explicit LibCrypto(std::unique_ptr<const Api> api);

    std::unique_ptr<const Api> api_;
};

}  // namespace vexlo::pem
