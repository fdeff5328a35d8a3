/*
 * Runs the shared block loop on 32-byte vectors, eight Salsa20 blocks at a time.
 */
#if defined(__x86_64__)

#include "crypto/speck_salsa/kernels/salsa_lanes.h"

namespace vexlo::salsa {

[[gnu::target("avx2")]] void crypt_avx2(const State& state, ByteSpan data) {
    using Vector [[gnu::vector_size(32)]] = std::uint32_t;
    crypt_lanes<Vector>(state, data);
}

}  // namespace vexlo::salsa

#endif
