#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "platform/secrets/Vault.h"
#include "platform/tables/table_claim.h"

namespace vexlo {

/// What a list shows of a record. None of it is sealed.
struct HistoryEntry {
    qint64 id = 0;
    QString OrgFileName;
    QString DstFileName;
    QString OrgFilePath;
    QString DstFilePath;
    QString VexloType;  ///< The caption of the page.
    QString Mode;
    QString Format;
    int KeyLength = 0;
    QString Yearmnday;  ///< The local date of writing: "20240131".
    QDateTime LastUpdate;
};

/// All that a page needs to undo an encryption. These fields are sealed, except `TagFilePath`.
struct HistoryRecord : HistoryEntry {
    QString Key;
    QString ExtraField;
    QString XtraKey;
    QString OrgMemo;
    QString EncMemo;
    QString TagFilePath;
    QString TagMemo;
    QByteArray OrgPhoto;
};

/// The history, one record for each pair of source and destination paths (docs/tables.md).
/// Each operation opens the file, creating it when missing, and raises `Exception` on failure.
class HistoryTable {
public:
    /// Claims the table's names for as long as it lives.
    HistoryTable(QString file, Vault& vault)
        : file_(std::move(file)), own_(claim_table(file_)), vault_(vault) {}

    /// Overwrites the record of the same two paths, which keeps its id and place, or appends one.
    /// The table fills in `id`, the two file names, `Yearmnday` and `LastUpdate`.
    void Put(const HistoryRecord& record);

    /// In the order of first writing. Never touches the vault.
    [[nodiscard]] std::vector<HistoryEntry> List() const;

    [[nodiscard]] HistoryRecord Get(qint64 id) const;

private:
    QString file_;
    OwnFiles own_;
    Vault& vault_;
};

}  // namespace vexlo
