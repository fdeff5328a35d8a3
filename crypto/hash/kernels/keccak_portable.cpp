/*
 * Compiles the shared Keccak block loop with no target attribute, so it needs no instruction-set
 * extension.
 */
#include "crypto/hash/kernels/keccak_rounds.h"

namespace vexlo::keccak {

void absorb_portable(State& state, const std::uint8_t* blocks, std::size_t count,
                     std::size_t lanes) {
    absorb_blocks(state, blocks, count, lanes);
}

}  // namespace vexlo::keccak
