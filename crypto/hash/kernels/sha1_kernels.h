#pragma once

#include "crypto/base/types.h"

/// Each kernel folds `blocks`, a whole number of them, into the five words of `state`.
namespace vexlo::sha1 {

void compress_portable(std::uint32_t* state, ByteView blocks);

#if defined(__x86_64__)
/// Needs `cpu::sha1`.
void compress_x86(std::uint32_t* state, ByteView blocks);
#endif

}  // namespace vexlo::sha1
