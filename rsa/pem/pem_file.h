#pragma once

#include <filesystem>

#include "crypto/base/wipe.h"

namespace vexlo::pem {

/// The text of a PEM file, one byte for each ASCII character and without a byte-order mark. The
/// file may be in UTF-16. Only its first 16 MiB are read. Failures raise `EFileError`.
[[nodiscard]] SecretBytes read_file(const std::filesystem::path& path);

}  // namespace vexlo::pem
