#pragma once

#include <filesystem>
#include <functional>

#include "crypto/base/status.h"
#include "crypto/base/types.h"

namespace vexlo::test {

/// Hex digits in either case; blanks are skipped.
Bytes from_hex(std::string_view hex);
/// In lower case.
std::string to_hex(ByteView bytes);

Bytes bytes_of(std::string_view text);
/// The same bytes for the same seed.
Bytes seeded_bytes(std::size_t count, unsigned seed = 1);

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, ByteView bytes);

/// Leaves in the folder of `target` what a write of `bytes` to it leaves when it is killed after
/// it flushed them: its holder, and the bytes under a hidden name. By a process of its own.
void leave_a_killed_write(const std::filesystem::path& target, ByteView bytes);

/// The message of the `Exception` that `action` raises, or "no exception".
std::string raised_message(const std::function<void()>& action);
/// The code of the `EZeduduVere` that `action` raises, or 0.
crypto_status raised_code(const std::function<void()>& action);

}  // namespace vexlo::test
