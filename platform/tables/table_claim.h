#pragma once

#include <QString>

#include "crypto/files/OwnFiles.h"

namespace vexlo {

/// Claims the table file `path`, and the journals that SQLite keeps beside it: a stray file under
/// one of their names would be taken for an unfinished transaction and played into the table.
[[nodiscard]] OwnFiles claim_table(const QString& path);

}  // namespace vexlo
