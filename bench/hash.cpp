/*
 * Races our file digests against OpenSSL's on the same large file. Each entry wraps one of our
 * hashes in a function from path to hex text, while the peer reads the file in chunks through an
 * EVP context. Both sides encode their digest in the same way, so the texts can be compared
 * directly after the race. The OpenSSL algorithm also decides the digest size asked of our
 * components.
 */
#include <memory>

#include <openssl/evp.h>

#include "bench/race.h"
#include "crypto/files/FileStream.h"
#include "crypto/hash/HashObj.h"
#include "crypto/hash/forms.h"

namespace vexlo::bench {
namespace {

namespace fs = std::filesystem;

using HashFile = std::function<Text(const fs::path& path)>;

Text openssl_hash_file(const EVP_MD* algorithm, const fs::path& path) {
    // The deleter frees the context even when opening or reading the file throws.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          EVP_MD_CTX_free);
    EVP_DigestInit(context.get(), algorithm);
    TFileStream file(path);
    Bytes buffer(128 << 10);
    // A read of zero bytes ends the loop. A short read is fine, as only the bytes counted are
    // hashed.
    while (const std::size_t count = file.Read(buffer))
        EVP_DigestUpdate(context.get(), buffer.data(), count);
    Bytes digest(EVP_MD_get_size(algorithm));
    EVP_DigestFinal(context.get(), digest.data(), nullptr);
    return encode(digest, TConvertType::hexa);
}

/// A component that gives a digest of as many bits as `algorithm` does.
template <class Component>
HashFile with(Component component, const EVP_MD* algorithm) {
    // OpenSSL gives bytes and the component wants bits: 32 bytes for SHA-256 become 256.
    component.SetHashSizeBits(8 * EVP_MD_get_size(algorithm));
    // The lambda owns its copy of the component, so it outlives this call. It is mutable because a
    // captured copy is otherwise const.
    return [component](const fs::path& path) mutable { return component.HashFile(path); };
}

HashFile with_sha1() {
    return [](const fs::path& path) {
        // SHA-1 goes straight to the file digest routine rather than through a component, so its
        // buffer must be sized here and failure turned into an exception.
        Bytes digest(Sha1::digest_size);
        if (!hashing::digest_file(Sha1(), path.c_str(), digest)) throw Exception("Unreadable");
        return encode(digest, TConvertType::hexa);
    };
}

// The version is twice the number in the SHAKE name: the entries below pair 256 with SHAKE128 and
// 512 with SHAKE256.
TSHA3Hash shake(int version) {
    TSHA3Hash component;
    component.SetType(TSHA3Type::txof);
    component.SetVersion(version);
    return component;
}

void hash_file(benchmark::State& state, const HashFile& ours_of, const EVP_MD* algorithm) {
    // Fetched before the race, since the first call writes the file and would otherwise be timed.
    const fs::path& path = large_file();
    Text ours;
    Text theirs;
    race(
        state, [&] { ours = ours_of(path); }, "openssl",
        [&] { theirs = openssl_hash_file(algorithm, path); });
    // Each turn overwrites both texts, so this checks the digests of the last one.
    if (ours != theirs) state.SkipWithError("The digests differ");
}

BENCHMARK_CAPTURE(hash_file, sha1, with_sha1(), EVP_sha1())->Iterations(5);
BENCHMARK_CAPTURE(hash_file, sha256, with(TSHA2Hash(), EVP_sha256()), EVP_sha256())->Iterations(5);
BENCHMARK_CAPTURE(hash_file, sha384, with(TSHA2Hash(), EVP_sha384()), EVP_sha384())->Iterations(5);
BENCHMARK_CAPTURE(hash_file, sha512, with(TSHA2Hash(), EVP_sha512()), EVP_sha512())->Iterations(5);
BENCHMARK_CAPTURE(hash_file, sha3_256, with(TSHA3Hash(), EVP_sha3_256()), EVP_sha3_256())
    ->Iterations(5);
BENCHMARK_CAPTURE(hash_file, sha3_512, with(TSHA3Hash(), EVP_sha3_512()), EVP_sha3_512())
    ->Iterations(5);
BENCHMARK_CAPTURE(hash_file, shake128, with(shake(256), EVP_shake128()), EVP_shake128())
    ->Iterations(5);
BENCHMARK_CAPTURE(hash_file, shake256, with(shake(512), EVP_shake256()), EVP_shake256())
    ->Iterations(5);

}  // namespace
}  // namespace vexlo::bench
