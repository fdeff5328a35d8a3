/*
 * Maps real paths to the source entitled to write there, and stops a run on the first conflict.
 */
#include "app/pages/OutputClaims.h"

#include "app/shell/real_path.h"
#include "platform/conversions.h"

namespace vexlo {

// A listed file belongs to itself, so others cannot claim it.
OutputClaims::OutputClaims(const QStringList& sources) {
    for (const QString& source : sources) owners_.insert(real_path(source), real_path(source));
}

void OutputClaims::Claim(const QString& output, const QString& source) {
    const QString place = real_path(output);
    const QString claimant = real_path(source);
    // An unowned place defaults to the claimant and passes.
    if (owners_.value(place, claimant) != claimant) {
        fail("Encrypting \"" + source + "\" would overwrite \"" + output +
             "\", which belongs to another file of the list. The run has stopped.");
    }
    owners_.insert(place, claimant);
}

}  // namespace vexlo
