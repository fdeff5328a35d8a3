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

    /// Stores the record of a file that was just written, with its source's text or picture when
    /// that is small enough to keep whole.
    /// When that fails, the message warns the user to keep the key.
    void AddToHistory(HistoryRecord record);

    /// Whether a record says that `source` was encrypted to `output`. Not when the table cannot be
    /// read: then nobody can tell.
    [[nodiscard]] bool IsOutputOf(const QString& output, const QString& source) const;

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
