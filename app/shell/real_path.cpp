#include "app/shell/real_path.h"

#include "platform/conversions.h"

namespace vexlo {

namespace fs = std::filesystem;

QString real_path(const QString& path) {
    if (path.isEmpty()) return {};
    std::error_code unreachable;  // Then the path is taken as far as it could be resolved.
    fs::path absolute = fs::absolute(to_path(path), unreachable);
    if (unreachable) absolute = to_path(path);
    QString real = from_path(fs::weakly_canonical(absolute, unreachable));
    if (real.isEmpty()) real = from_path(absolute);
#ifdef Q_OS_MACOS
    // Its file systems usually ignore case and composition.
    real = real.normalized(QString::NormalizationForm_C).toCaseFolded();
#endif
    return real;
}

}  // namespace vexlo
