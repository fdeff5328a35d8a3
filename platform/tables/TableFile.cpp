#include "platform/tables/TableFile.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/conversions.h"
#include "platform/tables/table_claim.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

/// SQLite would create the file readable by all. It gives a journal the permissions of its file.
/// The table is its own owner's, so this is the one file made past `OwnFiles`.
void create_if_missing(const fs::path& path) {
    const int descriptor =
        ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor >= 0) {
        ::close(descriptor);
    } else if (errno != EEXIST) {
        throw EFileError("create", path, errno);
    }
}

/// For a file that came back from a copy with looser permissions.
void make_private(const fs::path& path) {
    constexpr fs::perms shared = fs::perms::group_all | fs::perms::others_all;
    std::error_code unsupported;  // Some file systems know no permissions.
    if ((fs::status(path, unsupported).permissions() & shared) == fs::perms::none) return;
    fs::permissions(path, shared, fs::perm_options::remove, unsupported);
}

/// Qt would store a text that was never assigned as NULL, which equals nothing, not even itself.
QVariant without_null(const QVariant& value) {
    return value.typeId() == QMetaType::QString && value.toString().isNull() ? QString("") : value;
}

QString reason_of(const QSqlError& error) {
    QString reason = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return reason.replace(0, 1, reason.left(1).toUpper());
}

}  // namespace

OwnFiles claim_table(const QString& path) {
    const fs::path file = to_path(path);
    const std::string name = file.filename().string();
    return {file.parent_path(),
            {name, name + "-journal", name + "-wal", name + "-shm"},
            "is one of Vexlo's own files, which keep its history and options. Nothing was written, "
            "and the file is as it was."};
}

TableFile::Connection::Connection() : name(QUuid::createUuid().toString()) {
    QSqlDatabase::addDatabase("QSQLITE", name);
}

// Closing also rolls back a transaction that a failure has left open.
TableFile::Connection::~Connection() {
    QSqlDatabase::removeDatabase(name);
}

TableFile::TableFile(const QString& path, const TableSchema& schema)
    : path_(QFileInfo(path).absoluteFilePath()) {
    create_if_missing(to_path(path_));
    if (!QFileInfo(path_).isFile()) Fail("It is not a regular file");
    Open();
    if (!HasMark(schema)) SetUp(schema);
    make_private(to_path(path_));
}

void TableFile::Open() {
    QSqlDatabase database = QSqlDatabase::database(connection_.name, false);
    database.setDatabaseName(path_);
    database.setConnectOptions("QSQLITE_BUSY_TIMEOUT=15000");
    if (!database.open()) Fail(reason_of(database.lastError()));

    // A record may be the only copy of a key, so a commit has to outlast a power cut.
    Run("PRAGMA synchronous = EXTRA");
    Run("PRAGMA fullfsync = ON");
    Run("PRAGMA secure_delete = ON");
}

bool TableFile::HasMark(const TableSchema& schema) {
    return Run("PRAGMA application_id").at(0).value(0).toInt() == schema.application_id;
}

void TableFile::SetUp(const TableSchema& schema) {
    Run("BEGIN IMMEDIATE");
    // Another instance may have come first.
    if (!HasMark(schema)) {
        if (QFileInfo(path_).size() != 0) Fail("It holds something other than this table");
        Run(QString("PRAGMA application_id = %1").arg(schema.application_id));
        for (const QString& statement : schema.statements) Run(statement);
    }
    Run("COMMIT");
}

std::vector<QSqlRecord> TableFile::Run(const QString& statement, const QVariantList& values) {
    QSqlQuery query(QSqlDatabase::database(connection_.name, false));
    query.setForwardOnly(true);
    if (!query.prepare(statement)) Fail(reason_of(query.lastError()));
    for (const QVariant& value : values) query.addBindValue(without_null(value));

    std::vector<QSqlRecord> rows;
    if (query.exec()) {
        while (query.next()) rows.push_back(query.record());
    }
    // A damaged page ends the rows just as the last row does.
    if (query.lastError().isValid()) Fail(reason_of(query.lastError()));
    return rows;
}

void TableFile::Fail(const QString& reason) const {
    throw EFileError("use table", to_path(path_), reason.toStdString());
}

}  // namespace vexlo
