#include "platform/tables/HistoryTable.h"

#include <QDir>
#include <QFileInfo>

#include "crypto/base/Stream.h"
#include "crypto/files/FileReplacement.h"
#include "crypto/hash/SHA2Hash.h"
#include "platform/conversions.h"
#include "platform/tables/TableFile.h"

namespace vexlo {
namespace {

/// The columns of a record, in the order of `values_of`. The sealed ones come last, so that a list
/// never has to read past a preview.
constexpr auto record_columns = R"(
    OrgFileName TEXT, DstFileName TEXT, OrgFilePath TEXT, DstFilePath TEXT, VexloType TEXT,
    Mode TEXT, Format TEXT, KeyLength INTEGER, Yearmnday TEXT, LastUpdate TEXT, TagFilePath TEXT,
    DstDigest TEXT, Key BLOB, ExtraField BLOB, XtraKey BLOB, OrgMemo BLOB, EncMemo BLOB,
    TagMemo BLOB, OrgPhoto BLOB)";

/// `record_columns` without their types.
QString column_names() {
    QStringList names;
    for (const QString& column : QString(record_columns).split(',')) {
        names << column.trimmed().section(' ', 0, 0);
    }
    return names.join(", ");
}

/// The history's file, set up or brought up to date.
class HistoryFile : public TableFile {
public:
    explicit HistoryFile(const QString& file)
        : TableFile(file, {0x56'78'48'31 /* "VxH1" */,
                           {QString("CREATE TABLE History (id INTEGER PRIMARY KEY, %1, "
                                    "UNIQUE (OrgFilePath, DstFilePath))")
                                .arg(record_columns)}}) {
        if (!Run("SELECT 1 FROM pragma_table_info('Waiting')").empty()) return;
        // A file from before digests and expected records. A new column goes last, so such a
        // file's lists read past its previews.
        Run("BEGIN IMMEDIATE");
        if (Run("SELECT 1 FROM pragma_table_info('History') WHERE name = 'DstDigest'").empty()) {
            Run("ALTER TABLE History ADD COLUMN DstDigest TEXT");
        }
        Run(QString("CREATE TABLE IF NOT EXISTS Waiting (id INTEGER PRIMARY KEY, %1, "
                    "TagDigest TEXT)")
                .arg(record_columns));
        Run("COMMIT");
    }
};

/// In the order of `record_columns`.
QVariantList values_of(const HistoryRecord& record, Vault& vault) {
    const QDateTime now = QDateTime::currentDateTime();
    return {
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
        record.DstDigest,
        vault.SealText(record.Key),
        vault.SealText(record.ExtraField),
        vault.SealText(record.XtraKey),
        vault.SealText(record.OrgMemo),
        vault.SealText(record.EncMemo),
        vault.SealText(record.TagMemo),
        vault.Seal(record.OrgPhoto),
    };
}

QString placeholders(qsizetype count) {
    return QStringList(count, "?").join(", ");
}

/// Whether the file at `path` holds the bytes of `digest`; nothing when that cannot be told now.
/// A missing file tells nothing: a stick that is not plugged in may leave its mount point behind,
/// empty.
std::optional<bool> holds(const QString& path, const QString& digest) {
    const std::optional<QString> found = digest_of_file(path);
    return found ? std::optional(*found == digest) : std::nullopt;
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
        .TagFilePath = text("TagFilePath"),
        .DstDigest = text("DstDigest"),
    };
}

}  // namespace

QString digest_of(TStream& stream) {
    // Reading all of a large output again cost two thirds of its encryption. These pieces tell it
    // as well from whatever else may stand at its path: an output under another key or IV differs
    // from it in every block, and one under the same key and IV opens with the same record. A GCM
    // tag, whose bytes tell such twins apart, is small and read whole.
    constexpr std::uint64_t read_whole = 4 << 20, end_piece = 1 << 20, piece = 4 << 10;
    constexpr std::uint64_t pieces_between = 64;

    const std::uint64_t size = stream.Size();
    SecretBytes sampled(8);  // An RSA page's result may be a plain text.
    sampled.reserve(8 + std::min(size, 2 * end_piece + pieces_between * piece));
    for (std::size_t i = 0; i < 8; ++i) {
        sampled[i] = static_cast<std::uint8_t>(size >> (56 - 8 * i));
    }
    const auto take = [&](std::uint64_t from, std::uint64_t count) {
        const std::size_t before = sampled.size();
        sampled.resize(before + count);
        stream.SetPosition(from);
        sampled.resize(before + stream.Fill(ByteSpan(sampled).subspan(before)));
    };
    if (size <= read_whole) {
        take(0, size);
    } else {
        take(0, end_piece);
        const std::uint64_t between = size - 2 * end_piece - piece;
        for (std::uint64_t i = 0; i < pieces_between; ++i) {
            take(end_piece + between * i / (pieces_between - 1), piece);
        }
        take(size - end_piece, end_piece);
    }
    stream.SetPosition(size);
    TMemoryStream sample(sampled);
    return from_text(TSHA2Hash().HashStream(sample));
}

std::optional<QString> digest_of_file(const QString& path) {
    try {
        TFileStream file(to_path(path));
        return digest_of(file);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

void HistoryTable::Put(const HistoryRecord& record) {
    // The two paths find the id.
    const QVariantList values =
        QVariantList{record.OrgFilePath, record.DstFilePath} + values_of(record, vault_);
    HistoryFile(file_).Run(
        QString("INSERT OR REPLACE INTO History (id, %1) VALUES ((SELECT id FROM History WHERE "
                "OrgFilePath = ? AND DstFilePath = ?), %2)")
            .arg(column_names(), placeholders(values.size() - 2)),
        values);
}

qint64 HistoryTable::Expect(const HistoryRecord& record, const QString& tag_digest) {
    const QVariantList values = values_of(record, vault_) + QVariantList{tag_digest};
    return HistoryFile(file_)
        .Run(QString("INSERT INTO Waiting (%1, TagDigest) VALUES (%2) RETURNING id")
                 .arg(column_names(), placeholders(values.size())),
             values)
        .at(0)
        .value(0)
        .toLongLong();
}

void HistoryTable::Forget(qint64 expected) {
    HistoryFile(file_).Run("DELETE FROM Waiting WHERE id = ?", {expected});
}

void HistoryTable::Settle() {
    HistoryFile table(file_);
    for (const QSqlRecord& row :
         table.Run("SELECT id, DstFilePath, DstDigest, TagFilePath, TagDigest FROM Waiting")) {
        const QVariant id = row.value("id");
        const QString tag = row.value("TagFilePath").toString();
        if (!tag.isEmpty() && QFileInfo(QFileInfo(tag).absolutePath()).isDir()) {
            try {
                FileReplacement::RecoverBeside(to_path(tag));
            } catch (const Exception&) {
                continue;  // Then what stands there may yet change.
            }
        }
        std::optional<bool> in_place =
            holds(row.value("DstFilePath").toString(), row.value("DstDigest").toString());
        if (in_place == true && !tag.isEmpty()) {
            in_place = holds(tag, row.value("TagDigest").toString());
        }
        if (!in_place) continue;

        table.Run("BEGIN IMMEDIATE");
        if (*in_place) {
            const QString columns = column_names();
            table.Run(QString("INSERT OR REPLACE INTO History (id, %1) SELECT (SELECT id FROM "
                              "History h WHERE h.OrgFilePath = w.OrgFilePath AND h.DstFilePath = "
                              "w.DstFilePath), %1 FROM Waiting w WHERE w.id = ?")
                          .arg(columns),
                      {id});
        }
        table.Run("DELETE FROM Waiting WHERE id = ?", {id});
        table.Run("COMMIT");
    }
}

std::vector<HistoryEntry> HistoryTable::List() const {
    const auto rows = HistoryFile(file_).Run(R"(
        SELECT id, OrgFileName, DstFileName, OrgFilePath, DstFilePath, VexloType, Mode, Format,
               KeyLength, Yearmnday, LastUpdate, TagFilePath, DstDigest
        FROM History ORDER BY id)");
    std::vector<HistoryEntry> entries;
    entries.reserve(rows.size());
    for (const QSqlRecord& row : rows) entries.push_back(entry_of(row));
    return entries;
}

HistoryRecord HistoryTable::Get(qint64 id) const {
    const auto rows = HistoryFile(file_).Run("SELECT * FROM History WHERE id = ?", {id});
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
    record.TagMemo = unsealed("TagMemo");
    record.OrgPhoto = vault_.Unseal(row.value("OrgPhoto").toByteArray());
    return record;
}

}  // namespace vexlo
