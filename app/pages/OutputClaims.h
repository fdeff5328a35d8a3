#pragma once

#include <QHash>
#include <QStringList>

namespace vexlo {

/// Keeps a run over the list from destroying its own work: no output may replace a listed file, or
/// the output of another.
class OutputClaims {
public:
    explicit OutputClaims(const QStringList& sources = {});

    /// Raises when `output` is spoken for. The same source may claim it again.
    void Claim(const QString& output, const QString& source);

private:
    /// From a real path to that of the source which needs it.
    QHash<QString, QString> owners_;
};

}  // namespace vexlo
