#pragma once

#include <cstdint>

namespace vexlo {

/// What a peer's message or a zip may never take of the free space: the last of the disk is for
/// the user's own work, and for the program's tables.
inline constexpr std::uintmax_t disk_reserve = 64 << 20;

}  // namespace vexlo
