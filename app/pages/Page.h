#pragma once

#include <QLineEdit>

#include "app/pages/Choice.h"
#include "app/pages/ChosenFiles.h"
#include "app/shell/Settings.h"
#include "app/shell/Shell.h"
#include "app/shell/information_text.h"
#include "app/workspace/HistoryTab.h"

namespace vexlo {

/// What a page is handed.
struct PageContext {
    Shell& shell;
    const Settings& settings;
    ChosenFiles& files;
    HistoryTab& history;
};

/// One page of the Encrypt tab.
class Page : public QWidget {
public:
    /// Also names the page in history records and information texts.
    [[nodiscard]] QString Caption() const { return windowTitle(); }

    /// Copies the page's settings into its component.
    virtual void Setup() = 0;

    /// The page's information text.
    [[nodiscard]] virtual QStringList Information() const = 0;
    /// The files that travel with that text. There is at least one path, though it may be empty.
    [[nodiscard]] virtual QStringList Files() const = 0;
    /// Puts an information text back, with its files in `folder`. Raises `EBadInformation`.
    virtual void Restore(const QStringList& lines, const QString& folder) = 0;

    /// Puts one of the page's history records back, ready to decrypt.
    virtual void Recall(const HistoryRecord& /*record*/) {}

    /// Whether the page works with the list of chosen files.
    [[nodiscard]] virtual bool UsesList() const { return false; }
    /// An entry of that list was clicked.
    virtual void TakeFromList(const QString& /*path*/) {}

protected:
    Page(const PageContext& context, const QString& caption);

    // The index of the item with exactly this text, or -1.
    [[nodiscard]] int MatchMode(const QString& text) const;
    [[nodiscard]] int MatchFormat(const QString& text) const;
    [[nodiscard]] virtual int MatchKeyLength(const QString& text) const;

    [[nodiscard]] Choices ChosenItems() const;
    void ChooseItems(const Choices& choices);

    /// False when a field is blank; the user is then sent to `remedy`.
    [[nodiscard]] bool CheckKey(std::initializer_list<QLineEdit*> fields, QWidget* remedy);

    /// Lets a double click on `field` fill it from the open dialog.
    void BrowseOnDoubleClick(QLineEdit* field);

    /// A history record of this page with its chosen items, and nothing else yet.
    [[nodiscard]] HistoryRecord NewRecord() const;

    static void RequireFile(const QString& path);

    Shell& shell_;
    const Settings& settings_;
    ChosenFiles& files_;
    HistoryTab& history_;

    Choice mode_, format_, key_length_;
};

}  // namespace vexlo
