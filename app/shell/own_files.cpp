#include "app/shell/own_files.h"

#include <QDir>

#include "platform/conversions.h"
#include "platform/secrets/KeyStore.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

/// SQLite's rollback journal, its write-ahead log and that log's index. A stray file under one of
/// these names would be taken for an unfinished transaction and played into the table.
constexpr const char* journal_suffixes[] = {"-journal", "-wal", "-shm"};

/// A name as the file system compares it.
QString comparable(const QString& name) {
#ifdef Q_OS_MACOS
    // Its file systems usually ignore case and composition.
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
#else
    return name;
#endif
}

}  // namespace

QString real_path(const QString& path) {
    std::error_code unreachable;
    return comparable(from_path(fs::weakly_canonical(fs::absolute(to_path(path)), unreachable)));
}

OwnFiles::OwnFiles(QString data_folder, QStringList data_names, QString config_folder)
    : data_folder_(std::move(data_folder)),
      data_names_(std::move(data_names)),
      config_folder_(std::move(config_folder)) {}

bool OwnFiles::Contains(const QString& path) const {
    if (path.isEmpty()) return false;
    const QString real = real_path(path);
    const qsizetype slash = real.lastIndexOf(u'/');
    const QString folder = real.left(std::max<qsizetype>(slash, 1));
    const QString name = real.sliced(slash + 1);
    if (!data_folder_.isEmpty() && folder == real_path(data_folder_) && IsDataName(name)) {
        return true;
    }
    if (!config_folder_.isEmpty() && folder == real_path(config_folder_) &&
        KeyStore::IsKeyFileName(comparable(name))) {
        return true;
    }

    // The same file under a name of its own elsewhere.
    std::error_code unknown;
    const fs::path target = to_path(path);
    if (!fs::exists(target, unknown)) return false;
    const QStringList own = Existing();
    return std::ranges::any_of(
        own, [&](const QString& file) { return fs::equivalent(target, to_path(file), unknown); });
}

void OwnFiles::Refuse(const QString& path) const {
    if (!Contains(path)) return;
    fail("\"" + path + "\" is one of Vexlo's own files, which keep its history, options, " +
         "sign-ins and keys. Nothing was written, and the file is as it was.");
}

bool OwnFiles::IsDataName(const QString& name) const {
    return std::ranges::any_of(data_names_, [&](const QString& own) {
        const QString table = comparable(own);
        return name == table || std::ranges::any_of(journal_suffixes, [&](const char* suffix) {
                   return name == table + suffix;
               });
    });
}

QStringList OwnFiles::Existing() const {
    QStringList files;
    for (const QString& own : data_folder_.isEmpty() ? QStringList() : data_names_) {
        files << QDir(data_folder_).filePath(own);
        for (const char* suffix : journal_suffixes)
            files << QDir(data_folder_).filePath(own + suffix);
    }
    if (!config_folder_.isEmpty()) {
        const QDir config(config_folder_);
        for (const QString& name : config.entryList(QDir::Files | QDir::Hidden)) {
            if (KeyStore::IsKeyFileName(name)) files << config.filePath(name);
        }
    }
    return files;
}

}  // namespace vexlo
