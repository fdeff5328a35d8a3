#include "app/pages/OutputClaims.h"

#include "platform/conversions.h"

namespace vexlo {
namespace {

/// One text for all the ways to a file, whether or not it exists yet.
QString real_path(const QString& path) {
    std::error_code unreachable;
    QString real = from_path(std::filesystem::weakly_canonical(to_path(path), unreachable));
#ifdef Q_OS_MACOS
    // Its file systems usually ignore case and composition.
    return real.normalized(QString::NormalizationForm_C).toCaseFolded();
#else
    return real;
#endif
}

}  // namespace

OutputClaims::OutputClaims(const QStringList& sources) {
    for (const QString& source : sources) owners_.insert(real_path(source), real_path(source));
}

void OutputClaims::Claim(const QString& output, const QString& source) {
    const QString place = real_path(output);
    const QString claimant = real_path(source);
    if (owners_.value(place, claimant) != claimant) {
        fail("Encrypting \"" + source + "\" would overwrite \"" + output +
             "\", which belongs to another file of the list. The run has stopped.");
    }
    owners_.insert(place, claimant);
}

}  // namespace vexlo
