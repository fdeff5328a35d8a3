/*
 * Runs the shared block loop on 64-byte vectors, sixteen Salsa20 blocks at a time.
 */
#if defined(__x86_64__)

#include "crypto/speck_salsa/kernels/salsa_lanes.h"

namespace vexlo::salsa {

[[gnu::target("avx512f,avx512vl,avx512bw")]] void crypt_avx512(const State& state, ByteSpan data) {
    using Vector [[gnu::vector_size(64)]] = std::uint32_t;
    crypt_lanes<Vector>(state, data);
}

}  // namespace vexlo::salsa

#endif
