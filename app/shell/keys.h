#pragma once

#include <QString>

namespace vexlo {

/// A key of `length` capital letters from the system's random device, each equally likely.
[[nodiscard]] QString generate_key(int length);

}  // namespace vexlo
