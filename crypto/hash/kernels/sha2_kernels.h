#pragma once

#include "crypto/base/types.h"

/// Each kernel folds `blocks`, a whole number of them, into the eight words of `state` with the
/// round constants `k`.
namespace vexlo::sha2 {

void compress_portable(std::uint32_t* state, ByteView blocks, const std::uint32_t* k);
void compress_portable(std::uint64_t* state, ByteView blocks, const std::uint64_t* k);

}  // namespace vexlo::sha2
