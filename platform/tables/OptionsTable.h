#pragma once

#include <QRect>
#include <QString>

#include "platform/secrets/Vault.h"
#include "platform/tables/table_claim.h"

namespace vexlo {

struct Options {
    QString UserName;
    QString SaveFolder;
    QString FontColor;  ///< "#AARRGGBB", or empty for the theme's.
    bool UseEncExtension = true;
    bool UseExternalViewer = false;
    bool ShareWithPhotoApps = false;

    bool operator==(const Options&) const = default;
};

/// The options, the window's place and named secrets (docs/tables.md). Saving one of them leaves
/// the others as they are in the file, whichever instance of the program wrote them.
/// Each operation opens the file, creating it when missing, and raises `Exception` on failure.
class OptionsTable {
public:
    /// Claims the table's names for as long as it lives.
    OptionsTable(QString file, Vault& vault)
        : file_(std::move(file)), own_(claim_table(file_)), vault_(vault) {}

    /// The defaults until something is saved.
    [[nodiscard]] Options Load() const;
    void Save(const Options& options);

    /// A null rectangle until one is saved.
    [[nodiscard]] QRect LoadWindowGeometry() const;
    void SaveWindowGeometry(QRect geometry);

    /// Gives an empty text, without touching the vault, when there is no such secret.
    [[nodiscard]] QString LoadSecret(const QString& name) const;
    /// Seals `value`. An empty one removes the secret.
    void SaveSecret(const QString& name, const QString& value);

private:
    QString file_;
    OwnFiles own_;
    Vault& vault_;
};

}  // namespace vexlo
