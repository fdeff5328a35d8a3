#include "crypto/base/Exception.h"

#include <system_error>

namespace vexlo {

EFileError::EFileError(std::string_view action, const std::filesystem::path& path,
                       std::string_view reason)
    : Exception("Cannot " + std::string(action) + " file \"" + path.string() + "\". " +
                std::string(reason)) {}

EFileError::EFileError(std::string_view action, const std::filesystem::path& path, int error)
    : EFileError(action, path, std::generic_category().message(error)) {}

}  // namespace vexlo
