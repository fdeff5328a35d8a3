#pragma once

#include <functional>

#include "crypto/base/types.h"

namespace vexlo::test {

/// All that `work` leaves on the stack that it ran on, a fresh one of a mebibyte. Without the
/// address sanitizer, which keeps locals on a stack of its own.
Bytes stack_after(std::function<void()> work);

}  // namespace vexlo::test
