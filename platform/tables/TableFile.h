#pragma once

#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace vexlo {

struct TableSchema {
    /// Marks a file as holding these tables, and no other program's.
    qint32 application_id;
    QStringList statements;
};

/// A connection to an owner-only SQLite file, held for one operation so that other instances of
/// the program get their turn. Failures raise `EFileError`.
class TableFile {
public:
    /// Sets up a file that is missing or empty. Refuses, untouched, any other that lacks the mark.
    TableFile(const QString& path, const TableSchema& schema);

    /// Runs one statement with `values` bound to its "?" and gives its rows. The statement is a
    /// transaction: on return it is on the disk, and after a failure or crash it never happened.
    std::vector<QSqlRecord> Run(const QString& statement, const QVariantList& values = {});

private:
    /// Qt keeps connections in a list by name. This is one entry of that list.
    struct Connection {
        Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection();

        QString name;
    };

    void Open();
    [[nodiscard]] bool HasMark(const TableSchema& schema);
    void SetUp(const TableSchema& schema);
    [[noreturn]] void Fail(const QString& reason) const;

    QString path_;
    Connection connection_;
};

}  // namespace vexlo
