#pragma once

#include <memory>

#include "app/pages/Page.h"

namespace vexlo {

namespace Ui {
class EncryptTab;
}

/// The list of chosen files above the six pages.
class EncryptTab : public QWidget {
    Q_OBJECT

public:
    EncryptTab(Shell& shell, const Settings& settings, HistoryTab& history);
    ~EncryptTab() override;

    // Their handlers live with the transfer zip and the Share tab.
    [[nodiscard]] QAbstractButton* TEZipBtn() const;
    [[nodiscard]] QAbstractButton* TEUnZipBtn() const;
    [[nodiscard]] QAbstractButton* TESendBtn() const;

    [[nodiscard]] const Page& ActivePage() const;
    /// The entry of the list that was clicked last.
    [[nodiscard]] const QString& PHOTO_PATH() const { return clicked_path_; }

    void AddFiles(const QStringList& paths);
    void Recall(const HistoryRecord& record);

    /// Restores the page that line 0 names, and gives that page; null when it names none.
    /// A damaged text is reported in the status line, and its page is not brought up.
    Page* Restore(const QStringList& lines, const QString& folder);
    /// The page with this caption, or null.
    [[nodiscard]] Page* PageNamed(const QString& caption) const;

signals:
    /// The tab has something new to show.
    void Wanted();

private:
    void TabControl2Change();
    void ListBox1ItemClick(const QListWidgetItem* item);
    [[nodiscard]] Page* PageAt(int index) const;
    void BringUp(Page* page);

    Shell& shell_;
    std::unique_ptr<Ui::EncryptTab> ui_;
    ChosenFiles files_;
    QString clicked_path_;
};

}  // namespace vexlo
