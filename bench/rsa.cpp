#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "bench/race.h"
#include "rsa/RSAObj.h"

namespace vexlo::bench {
namespace {

void generate_keys(benchmark::State& state) {
    const auto bits = static_cast<unsigned>(state.range(0));
    TRSAEncSign rsa;
    rsa.SetKeyLength(static_cast<TRSAKeyLength>(bits / 1024 - 2));
    race(
        state, [&] { rsa.GenerateKeys(); }, "openssl",
        [&] {
            EVP_PKEY* key = EVP_RSA_gen(bits);
            if (!key) state.SkipWithError("OpenSSL made no key");
            EVP_PKEY_free(key);
        });
}

// The time for one key is a matter of luck, so only a total says anything.
BENCHMARK(generate_keys)
    ->Name("GenerateKeys")
    ->Arg(2048)
    ->Arg(4096)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vexlo::bench
