/*
 * Stores options and window geometry in the single row of one SQLite table, and secrets as rows of
 * another. Every operation goes through `open_options`, whose temporary `TableFile` closes its
 * connection when the call's statement ends. The two kinds of settings are written by UPDATEs that
 * name separate columns, so either may still be NULL after the other is saved. Secrets pass
 * through the vault on their way in and out; the rest is stored in the clear.
 */
#include "platform/tables/OptionsTable.h"

#include "platform/tables/TableFile.h"

namespace vexlo {
namespace {

// The statements run only while a file is being set up. A file that already bears the mark skips
// them, so editing them changes no existing table. The INSERT matters: without that row, the
// UPDATEs below would succeed and store nothing.
TableFile open_options(const QString& file) {
    const QStringList statements = {
        R"(CREATE TABLE Options (
               id INTEGER PRIMARY KEY CHECK (id = 1), UserName TEXT, SaveFolder TEXT,
               FontColor TEXT, UseEncExtension INTEGER, UseExternalViewer INTEGER,
               ShareWithPhotoApps INTEGER, WindowLeft INTEGER, WindowTop INTEGER,
               WindowWidth INTEGER, WindowHeight INTEGER))",
        "INSERT INTO Options (id) VALUES (1)",
        "CREATE TABLE Secrets (Name TEXT PRIMARY KEY, Value BLOB)",
    };
    return {file, {0x56'78'4F'31 /* "VxO1" */, statements}};
}

/// The one record, in which whatever was never saved is NULL.
QSqlRecord load_record(const QString& file) {
    const auto rows = open_options(file).Run("SELECT * FROM Options");
    return rows.empty() ? QSqlRecord() : rows.front();
}

}  // namespace

Options OptionsTable::Load() const {
    const QSqlRecord record = load_record(file_);
    // Tells "never saved" from "saved with an empty name", which `Run` binds as "" and not NULL.
    // Without this check a file holding only a window geometry would give `UseEncExtension` as
    // false, though its default is true.
    if (record.isNull("UserName")) return {};
    return {
        .UserName = record.value("UserName").toString(),
        .SaveFolder = record.value("SaveFolder").toString(),
        .FontColor = record.value("FontColor").toString(),
        .UseEncExtension = record.value("UseEncExtension").toBool(),
        .UseExternalViewer = record.value("UseExternalViewer").toBool(),
        .ShareWithPhotoApps = record.value("ShareWithPhotoApps").toBool(),
    };
}

void OptionsTable::Save(const Options& options) {
    open_options(file_).Run(
        R"(UPDATE Options SET UserName = ?, SaveFolder = ?, FontColor = ?, UseEncExtension = ?,
                              UseExternalViewer = ?, ShareWithPhotoApps = ?)",
        {options.UserName, options.SaveFolder, options.FontColor, options.UseEncExtension,
         options.UseExternalViewer, options.ShareWithPhotoApps});
}

QRect OptionsTable::LoadWindowGeometry() const {
    const QSqlRecord record = load_record(file_);
    const auto number = [&](const char* column) { return record.value(column).toInt(); };
    // NULL columns convert to 0, and a `QRect` of zero width and height is a null one.
    return {number("WindowLeft"), number("WindowTop"), number("WindowWidth"),
            number("WindowHeight")};
}

void OptionsTable::SaveWindowGeometry(QRect geometry) {
    open_options(file_).Run(
        "UPDATE Options SET WindowLeft = ?, WindowTop = ?, WindowWidth = ?, WindowHeight = ?",
        {geometry.left(), geometry.top(), geometry.width(), geometry.height()});
}

QString OptionsTable::LoadSecret(const QString& name) const {
    const auto rows = open_options(file_).Run("SELECT Value FROM Secrets WHERE Name = ?", {name});
    return rows.empty() ? QString() : vault_.UnsealText(rows.front().value(0).toByteArray());
}

void OptionsTable::SaveSecret(const QString& name, const QString& value) {
    if (value.isEmpty()) {
        open_options(file_).Run("DELETE FROM Secrets WHERE Name = ?", {name});
        return;
    }
    // Sealed before the table is opened, so if the vault throws, the earlier value stays.
    const QByteArray sealed = vault_.SealText(value);
    open_options(file_).Run("INSERT OR REPLACE INTO Secrets VALUES (?, ?)", {name, sealed});
}

}  // namespace vexlo
