#pragma once

#include <QStringList>

/// The files that the program keeps for itself, which nothing that it writes for the user may
/// replace: not a page's output, not a received or unzipped file, not a download.
namespace vexlo {

/// One text for all the ways to a file, whether or not it exists yet: absolute, with every link
/// that exists on the way resolved.
[[nodiscard]] QString real_path(const QString& path);

class OwnFiles {
public:
    /// Knows none.
    OwnFiles() = default;
    /// The files `data_names` in `data_folder`, each with the journals that SQLite keeps beside
    /// it, and the sealing keys in `config_folder`.
    OwnFiles(QString data_folder, QStringList data_names, QString config_folder);

    /// Whether writing `path` would replace or create one of them, under any name that the file
    /// system gives it: through a link, or as another hard link of the same file.
    [[nodiscard]] bool Contains(const QString& path) const;

    /// Raises with a sentence for the user when `Contains(path)`.
    void Refuse(const QString& path) const;

private:
    [[nodiscard]] bool IsDataName(const QString& name) const;
    [[nodiscard]] QStringList Existing() const;

    QString data_folder_;
    QStringList data_names_;
    QString config_folder_;
};

}  // namespace vexlo
