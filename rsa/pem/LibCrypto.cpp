/*
 * Binds libcrypto's functions at run time and uses them to turn PEM text into the plain bytes of a
 * `Key`. `Bind` builds an `Api`, whose member initialisers look up the functions, and gives a
 * `LibCrypto` only if all were found, so the readers call the pointers without testing them. A
 * reader opens the text as a memory BIO, wraps each object it gets in an `Owned` that frees it,
 * and ends in `KeyOf`, which copies the numbers out.
 */
#include "rsa/pem/LibCrypto.h"

#include <algorithm>

#include <dlfcn.h>

#include "crypto/base/Exception.h"

namespace vexlo::pem {
namespace {

#ifdef __APPLE__
constexpr const char* library_name = "libcrypto.3.dylib";
#else
constexpr const char* library_name = "libcrypto.so.3";
#endif

/// Without a callback the library would prompt, or read its context as the password.
int refuse_password(char* /*buffer*/, int /*size*/, int /*writing*/, void* /*context*/) {
    // A negative length means failure, so an encrypted key ends in the reader's own exception.
    return -1;
}

/// Looks functions up, and remembers whether it found them all.
class Library {
public:
    explicit Library(void* handle) : handle_(handle, ::dlclose) {}

    [[nodiscard]] bool IsComplete() const { return is_complete_; }

protected:
    // One miss clears the flag for good, since later finds are only and-ed into it.
    template <class Signature>
    Signature* Find(const char* name) {
        void* function = ::dlsym(handle_.get(), name);
        is_complete_ &= function != nullptr;
        return reinterpret_cast<Signature*>(function);
    }

private:
    // Both fields sit in the base class so that they are ready when the member initialisers of
    // `Api` call `Find`.
    std::unique_ptr<void, int (*)(void*)> handle_;
    bool is_complete_ = true;
};

}  // namespace

/// The library's objects are opaque to us, so `void*` stands for each of them.
class LibCrypto::Api : public Library {
public:
    using Library::Library;

    using Reader = void*(void* bio, void** reuse, PasswordCallback, void* context);
    using Getter = void*(void*);
    using Free = void(void*);
    using Owned = std::unique_ptr<void, Free*>;

    // Adding a pointer to this class makes its function a requirement: `Bind` gives null without
    // it.
    Reader* PEM_read_bio_PUBKEY = Find<Reader>("PEM_read_bio_PUBKEY");
    Reader* PEM_read_bio_X509 = Find<Reader>("PEM_read_bio_X509");
    Reader* PEM_read_bio_RSAPrivateKey = Find<Reader>("PEM_read_bio_RSAPrivateKey");
    Getter* X509_get_pubkey = Find<Getter>("X509_get_pubkey");
    Free* X509_free = Find<Free>("X509_free");
    Free* EVP_PKEY_free = Find<Free>("EVP_PKEY_free");

    /// Takes over what a call gave, or raises `error` when that is null.
    Owned Own(void* object, Free* free, const char* error) const {
        // Others in this process may use the library too, and would take our errors for theirs.
        ERR_clear_error();
        // The call that made `object` ran before this function's body, so its errors are already
        // cleared, also when this throws.
        if (!object) throw Exception(error);
        return {object, free};
    }

    // The BIO reads the bytes in place, so `text` must outlive it.
    Owned OpenText(ByteView text) const {
        return Own(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), BIO_vfree,
                   "X509 load stream error");
    }

    // `get1` gives a reference of its own, to be freed apart from `pkey`. It is null for a key
    // that is not RSA, which raises `error`.
    Key PublicKeyOf(const Owned& pkey, const char* error) const {
        return KeyOf(Own(EVP_PKEY_get1_RSA(pkey.get()), RSA_free, error));
    }

    Key ReadPrivateKey(ByteView text, PasswordCallback password, void* context,
                       const char* error) const {
        const Owned bio = OpenText(text);
        return KeyOf(Own(PEM_read_bio_RSAPrivateKey(bio.get(), nullptr, password, context),
                         RSA_free, error));
    }

private:
    using FromMemory = void*(const void* bytes, int size);
    using BitLength = int(const void* number);
    using ToBytes = int(const void* number, unsigned char* bytes, int size);

    // The `get0` pointers belong to `rsa` and are not freed here. `n` comes first because its size
    // sets the width of `d`.
    Key KeyOf(const Owned& rsa) const {
        SecretBytes n = BytesOf(RSA_get0_n(rsa.get()), 1);
        SecretBytes d = BytesOf(RSA_get0_d(rsa.get()), static_cast<int>(n.size()));
        return {std::move(n), BytesOf(RSA_get0_e(rsa.get()), 1), std::move(d)};
    }

    SecretBytes BytesOf(const void* number, int least_size) const {
        // The case of `d` in a public key.
        if (!number) return {};
        // An exponent of 65537 has 17 bits, and (17 + 7) / 8 gives 3 bytes. A `d` of 255 bytes
        // beside an `n` of 256 gets one zero byte at the top.
        const int size = std::max(least_size, (BN_num_bits(number) + 7) / 8);
        SecretBytes bytes(size);
        BN_bn2lebinpad(number, bytes.data(), size);
        return bytes;
    }

    FromMemory* BIO_new_mem_buf = Find<FromMemory>("BIO_new_mem_buf");
    Free* BIO_vfree = Find<Free>("BIO_vfree");
    Getter* EVP_PKEY_get1_RSA = Find<Getter>("EVP_PKEY_get1_RSA");
    Getter* RSA_get0_n = Find<Getter>("RSA_get0_n");
    Getter* RSA_get0_e = Find<Getter>("RSA_get0_e");
    Getter* RSA_get0_d = Find<Getter>("RSA_get0_d");
    Free* RSA_free = Find<Free>("RSA_free");
    BitLength* BN_num_bits = Find<BitLength>("BN_num_bits");
    ToBytes* BN_bn2lebinpad = Find<ToBytes>("BN_bn2lebinpad");
    void (*ERR_clear_error)() = Find<void()>("ERR_clear_error");
};

void* open_libcrypto() {
    // The library registers handlers for the end of threads and of the process, so it must stay.
    return ::dlopen(library_name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

LibCrypto::LibCrypto(std::unique_ptr<const Api> api) : api_(std::move(api)) {}

// Defined here because the `unique_ptr` needs the complete `Api` to destroy it.
LibCrypto::~LibCrypto() = default;

std::unique_ptr<const LibCrypto> LibCrypto::Bind(void* handle) {
    // Must come before any lookup: in glibc a null handle is `RTLD_DEFAULT`, and `dlsym` would
    // search the whole process.
    if (!handle) return nullptr;
    auto api = std::make_unique<Api>(handle);
    // Dropping `api` also closes the handle, so the caller has nothing to release after a failure.
    if (!api->IsComplete()) return nullptr;
    return std::unique_ptr<const LibCrypto>(new LibCrypto(std::move(api)));
}

Key LibCrypto::ReadPublicKey(ByteView text) const {
    const auto bio = api_->OpenText(text);
    const auto pkey =
        api_->Own(api_->PEM_read_bio_PUBKEY(bio.get(), nullptr, refuse_password, nullptr),
                  api_->EVP_PKEY_free, "PUBKEY load public key error");
    return api_->PublicKeyOf(pkey, "RSA load public key error");
}

Key LibCrypto::ReadCertificate(ByteView text) const {
    const auto bio = api_->OpenText(text);
    const auto certificate =
        api_->Own(api_->PEM_read_bio_X509(bio.get(), nullptr, refuse_password, nullptr),
                  api_->X509_free, "X509 load certificate error");
    // This key has its own reference too, so it is freed separately from the certificate.
    const auto pkey = api_->Own(api_->X509_get_pubkey(certificate.get()), api_->EVP_PKEY_free,
                                "X509 load pubkey error");
    return api_->PublicKeyOf(pkey, "FRSA load pubkey error");
}

Key LibCrypto::ReadPrivateKey(ByteView text) const {
    return api_->ReadPrivateKey(text, refuse_password, nullptr, "RSA load private key error");
}

Key LibCrypto::ReadEncryptedKey(ByteView text, PasswordCallback password, void* context) const {
    return api_->ReadPrivateKey(text, password, context, "FRSA load privkey error");
}

}  // namespace vexlo::pem
