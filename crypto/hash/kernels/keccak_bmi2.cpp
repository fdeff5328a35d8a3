#include "crypto/hash/kernels/keccak_rounds.h"

#if defined(__x86_64__)

namespace vexlo::keccak {

// ANDN and RORX leave their operands alone, which spares chi and rho a copy for each lane.
[[gnu::target("bmi,bmi2")]] void absorb_bmi2(State& state, const std::uint8_t* blocks,
                                             std::size_t count, std::size_t lanes) {
    absorb_blocks(state, blocks, count, lanes);
}

}  // namespace vexlo::keccak

#endif
