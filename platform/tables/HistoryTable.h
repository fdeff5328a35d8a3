#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "platform/secrets/Vault.h"
#include "platform/tables/table_claim.h"

namespace vexlo {

class TStream;

/// What a record knows of the bytes of a file, in hexa: the SHA-256 of its size and its bytes, all
/// of them up to 4 MiB; of a larger file the first and the last MiB and 64 pieces of 4 KiB spread
/// evenly between them. Whatever the stream's position; leaves it at the end.
[[nodiscard]] QString digest_of(TStream& stream);
/// The same of the file at `path`; nothing when it cannot be read to its end.
[[nodiscard]] std::optional<QString> digest_of_file(const QString& path);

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
    QString TagFilePath;
    /// Of the output as it was written. Empty in records written before outputs had one.
    QString DstDigest;
};

/// All that a page needs to undo an encryption. These fields are sealed.
struct HistoryRecord : HistoryEntry {
    QString Key;
    QString ExtraField;
    QString XtraKey;
    QString OrgMemo;
    QString EncMemo;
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

    /// Keeps `record` aside for files that are about to take their places, the output with the
    /// record's `DstDigest` and the tag file, where there is one, with `tag_digest`: the history
    /// then holds what opens the old files and what opens the new, whichever a crash leaves.
    /// Gives the id by which `Forget` lets it go, once `Put` has recorded it.
    [[nodiscard]] qint64 Expect(const HistoryRecord& record, const QString& tag_digest);
    void Forget(qint64 expected);

    /// Settles what a crash left expected: a record whose files are in place, as their digests
    /// tell, is put into the history; one whose output holds other bytes is forgotten. One whose
    /// files are missing, as on a stick that is not plugged in, or cannot be read, waits. Plays a
    /// pair's journal first, as a write beside it would.
    void Settle();

private:
    QString file_;
    OwnFiles own_;
    Vault& vault_;
};

}  // namespace vexlo
