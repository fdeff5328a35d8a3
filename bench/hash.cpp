#include <memory>

#include <openssl/evp.h>

#include "bench/race.h"
#include "crypto/files/FileStream.h"
#include "crypto/hash/HashObj.h"

namespace vexlo::bench {
namespace {

Text openssl_hash_file(const EVP_MD* algorithm, const std::filesystem::path& path) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          EVP_MD_CTX_free);
    EVP_DigestInit(context.get(), algorithm);
    TFileStream file(path);
    Bytes buffer(128 << 10);
    while (const std::size_t count = file.Read(buffer))
        EVP_DigestUpdate(context.get(), buffer.data(), count);
    Bytes digest(EVP_MD_get_size(algorithm));
    EVP_DigestFinal(context.get(), digest.data(), nullptr);
    return encode(digest, TConvertType::hexa);
}

template <class Component>
void hash_file(benchmark::State& state, Component component, const EVP_MD* algorithm) {
    component.SetHashSizeBits(8 * EVP_MD_get_size(algorithm));
    const std::filesystem::path& path = large_file();
    Text ours;
    Text theirs;
    race(
        state, [&] { ours = component.HashFile(path); }, "openssl",
        [&] { theirs = openssl_hash_file(algorithm, path); });
    if (ours != theirs) state.SkipWithError("The digests differ");
}

BENCHMARK_CAPTURE(hash_file, sha3_256, TSHA3Hash(), EVP_sha3_256())->Iterations(5);
BENCHMARK_CAPTURE(hash_file, sha256, TSHA2Hash(), EVP_sha256())->Iterations(5);
BENCHMARK_CAPTURE(hash_file, sha512, TSHA2Hash(), EVP_sha512())->Iterations(5);

}  // namespace
}  // namespace vexlo::bench
