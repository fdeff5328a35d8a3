#include "platform/tables/HistoryTable.h"

#include <QFileInfo>

#include "platform/conversions.h"
#include "platform/tables/TableFile.h"

namespace vexlo {
namespace {

TableFile open_history(const QString& file) {
    // The sealed columns come last, so that a list never has to read past a preview.
    return {file, {0x56'78'48'31 /* "VxH1" */, {R"(
        CREATE TABLE History (
            id INTEGER PRIMARY KEY, OrgFileName TEXT, DstFileName TEXT, OrgFilePath TEXT,
            DstFilePath TEXT, VexloType TEXT, Mode TEXT, Format TEXT, KeyLength INTEGER,
            Yearmnday TEXT, LastUpdate TEXT, TagFilePath TEXT,
            Key BLOB, ExtraField BLOB, XtraKey BLOB, OrgMemo BLOB, EncMemo BLOB, TagMemo BLOB,
            OrgPhoto BLOB,
            UNIQUE (OrgFilePath, DstFilePath)))"}}};
}

HistoryEntry entry_of(const QSqlRecord& row) {
    const auto text = [&](const char* column) { return row.value(column).toString(); };
    return {
        .id = row.value("id").toLongLong(),
        .OrgFileName = text("OrgFileName"),
        .DstFileName = text("DstFileName"),
        .OrgFilePath = text("OrgFilePath"),
        .DstFilePath = text("DstFilePath"),
        .VexloType = text("VexloType"),
        .Mode = text("Mode"),
        .Format = text("Format"),
        .KeyLength = row.value("KeyLength").toInt(),
        .Yearmnday = text("Yearmnday"),
        .LastUpdate = QDateTime::fromString(text("LastUpdate"), Qt::ISODateWithMs).toLocalTime(),
    };
}

}  // namespace

void HistoryTable::Put(const HistoryRecord& record) {
    const QDateTime now = QDateTime::currentDateTime();
    const QVariantList values = {
        // These two find the id; the rest are the columns in their order.
        record.OrgFilePath,
        record.DstFilePath,
        QFileInfo(record.OrgFilePath).fileName(),
        QFileInfo(record.DstFilePath).fileName(),
        record.OrgFilePath,
        record.DstFilePath,
        record.VexloType,
        record.Mode,
        record.Format,
        record.KeyLength,
        now.toString("yyyyMMdd"),
        now.toUTC().toString(Qt::ISODateWithMs),
        record.TagFilePath,
        vault_.SealText(record.Key),
        vault_.SealText(record.ExtraField),
        vault_.SealText(record.XtraKey),
        vault_.SealText(record.OrgMemo),
        vault_.SealText(record.EncMemo),
        vault_.SealText(record.TagMemo),
        vault_.Seal(record.OrgPhoto),
    };
    constexpr auto statement = R"(
        INSERT OR REPLACE INTO History VALUES (
            (SELECT id FROM History WHERE OrgFilePath = ? AND DstFilePath = ?),
            ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))";
    open_history(file_).Run(statement, values);
}

std::vector<HistoryEntry> HistoryTable::List() const {
    const auto rows = open_history(file_).Run(R"(
        SELECT id, OrgFileName, DstFileName, OrgFilePath, DstFilePath, VexloType, Mode, Format,
               KeyLength, Yearmnday, LastUpdate
        FROM History ORDER BY id)");
    std::vector<HistoryEntry> entries;
    entries.reserve(rows.size());
    for (const QSqlRecord& row : rows) entries.push_back(entry_of(row));
    return entries;
}

HistoryRecord HistoryTable::Get(qint64 id) const {
    const auto rows = open_history(file_).Run("SELECT * FROM History WHERE id = ?", {id});
    if (rows.empty()) fail("The history no longer holds this record.");
    const QSqlRecord& row = rows.front();
    const auto unsealed = [&](const char* column) {
        return vault_.UnsealText(row.value(column).toByteArray());
    };

    HistoryRecord record;
    static_cast<HistoryEntry&>(record) = entry_of(row);
    record.Key = unsealed("Key");
    record.ExtraField = unsealed("ExtraField");
    record.XtraKey = unsealed("XtraKey");
    record.OrgMemo = unsealed("OrgMemo");
    record.EncMemo = unsealed("EncMemo");
    record.TagFilePath = row.value("TagFilePath").toString();
    record.TagMemo = unsealed("TagMemo");
    record.OrgPhoto = vault_.Unseal(row.value("OrgPhoto").toByteArray());
    return record;
}

}  // namespace vexlo
