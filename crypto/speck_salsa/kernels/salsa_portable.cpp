#include "crypto/speck_salsa/kernels/salsa_lanes.h"

namespace vexlo::salsa {

// The compiler turns these vectors into SSE2, NEON or plain words.
void crypt_portable(const State& state, ByteSpan data) {
    using Vector [[gnu::vector_size(16)]] = std::uint32_t;
    crypt_lanes<Vector>(state, data);
}

}  // namespace vexlo::salsa
