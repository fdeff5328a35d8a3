#pragma once

#include <QString>

namespace vexlo {

/// One text for all the ways to a file, whether or not it exists yet: absolute, with every link
/// that exists on the way resolved. Empty for an empty path; never raises.
[[nodiscard]] QString real_path(const QString& path);

}  // namespace vexlo
