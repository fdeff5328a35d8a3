#pragma once

#include <QWidget>
#include <memory>

#include "app/shell/Shell.h"
#include "platform/tables/HistoryTable.h"

namespace vexlo {

namespace Ui {
class HistoryTab;
}

/// The records of what was encrypted, with the keys that bring it back.
class HistoryTab : public QWidget {
    Q_OBJECT

public:
    HistoryTab(Shell& shell, HistoryTable& table);
    ~HistoryTab() override;

    /// Keeps the record of files that are about to take their places, as `HistoryTable::Expect`
    /// does, with its source's text or picture when that is small enough to keep whole. Gives
    /// what `AddToHistory` takes once they are in place. When that fails, so does the write.
    [[nodiscard]] qint64 Expect(HistoryRecord& record, const QString& tag_digest);

    /// Stores the record of a file that was just written, with its source's text or picture as
    /// `Expect` takes them, and lets go of what `Expect` kept for it. When that fails, the message
    /// warns the user to keep the key.
    void AddToHistory(HistoryRecord record, std::optional<qint64> expected = std::nullopt);

    /// Settles what a crash left expected (`HistoryTable::Settle`).
    void Settle();

    /// Whether a record says that `source` was encrypted to the file that stands at `output`, as
    /// its digest tells. Not when the table cannot be read: then nobody can tell.
    [[nodiscard]] bool IsOutputOf(const QString& output, const QString& source) const;

    /// The output whose tag a record keeps at `tag`, by the latest record; empty if none does.
    [[nodiscard]] QString TagOwner(const QString& tag) const;

    /// Rebuilds the list from the table.
    void LoadListBox2();

signals:
    void RecordSelected(const vexlo::HistoryRecord& record);

private:
    void TSelectBtnClick();
    void ShowPreview();
    [[nodiscard]] std::optional<HistoryRecord> MarkedRecord() const;

    Shell& shell_;
    HistoryTable& table_;
    std::unique_ptr<Ui::HistoryTab> ui_;
};

}  // namespace vexlo
