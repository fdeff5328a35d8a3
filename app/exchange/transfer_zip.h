#pragma once

#include <QStringList>
#include <optional>

/// The transfer zip holds a page's files, its information text encrypted, and the key to that text.
/// docs/exchange.md has the format. The text reaches the disk only in its encrypted form.
namespace vexlo {

/// Writes the zip, or raises and leaves an earlier one as it was. Gives the number of members.
int CreateZipFile(const QString& zip_path, const QStringList& files,
                  const QStringList& information);

/// The folder below `parent` that a zip is unpacked into. Raises when its name gives none.
[[nodiscard]] QString unzip_folder(const QString& parent, const QString& zip_path);

/// Extracts every member and gives the information text, or nothing for a zip that is not ours.
/// Refuses the whole zip when a member would land on one of the program's own files.
[[nodiscard]] std::optional<QStringList> unpack_zip(const QString& zip_path, const QString& folder);

}  // namespace vexlo
