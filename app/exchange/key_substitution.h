#pragma once

#include <QString>

/// The fixed substitution under which a transfer zip carries its own key. It is part of the zip's
/// format and hides nothing from anyone who has this program. Characters without an entry are
/// dropped.
namespace vexlo {

[[nodiscard]] QString ConvertPassword(const QString& plain);
[[nodiscard]] QString UnConvertPassword(const QString& substituted);

}  // namespace vexlo
