#pragma once

#include <QString>

namespace vexlo {

/// The name to propose when a cloud file is saved: its own name, cleaned of what it cannot be on
/// this disk or should not show. Folders, markup (anything between "<" and ">"), control and
/// format characters go; a line break or tab becomes a space, and a name that is too long keeps
/// its extension. The result passes `is_plain_file_name`, and is "download" when nothing is left.
[[nodiscard]] QString proposed_save_name(const QString& cloud_name);

}  // namespace vexlo
