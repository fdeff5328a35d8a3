#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "crypto/base/types.h"

struct zip;

namespace vexlo {

struct ZipMember {
    QString name;
    /// The path of a file, or the content itself.
    std::variant<QString, QByteArray> source;
};

/// A zip archive of any size, streamed with flat memory. What is read is treated as hostile.
/// Failures raise `Exception`.
class TZipFile {
public:
    /// Writes at least one member, in order, with Deflate. Refuses names that `ExtractZipFile`
    /// would refuse. After a failure, `zip_path` is as it was.
    static void Write(const QString& zip_path, const std::vector<ZipMember>& members);

    /// Opens a zip for reading.
    explicit TZipFile(const QString& zip_path);

    [[nodiscard]] bool Contains(const QString& name) const;
    /// The members' names, in order, as the zip spells them.
    [[nodiscard]] QStringList Names() const;

    /// The content of a member that has at most `limit` bytes.
    [[nodiscard]] QByteArray Read(const QString& name, qint64 limit) const;

    /// Extracts every member, creating `folder` if need be and replacing files of the same names.
    /// No file is put in place until all have been checked and are on the disk.
    ///
    /// Refuses a name that is absolute, holds ".." or occurs twice; a member that is encrypted or
    /// is neither file nor folder; a link on the way to a member; and a `folder` that is a link or
    /// ends in "." or "..", and a file or folder that one of the program's owners claims.
    void ExtractZipFile(const QString& folder) const;

private:
    struct Entry;
    using Archive = std::unique_ptr<zip, void (*)(zip*)>;

    [[nodiscard]] Entry EntryAt(std::uint64_t index) const;
    /// Never hands `consume` more than the declared size. The checksum is known only at the end.
    void Inflate(const Entry& entry, const std::function<void(ByteView)>& consume) const;

    std::filesystem::path path_;
    Archive archive_;
};

}  // namespace vexlo
