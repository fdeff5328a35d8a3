#pragma once

#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "app/shell/Settings.h"
#include "app/shell/Shell.h"

class QListWidgetItem;

namespace vexlo {

namespace Ui {
class SelectTab;
}

/// The file browser: a tree of folders beside the tiles of the folder that is open.
class SelectTab : public QWidget {
    Q_OBJECT

public:
    SelectTab(Shell& shell, const Settings& settings);
    ~SelectTab() override;

    void OpenFolder(const QString& folder);

    /// The tile that was marked last, the file that the Share tab viewed last, or else the open
    /// folder.
    [[nodiscard]] const QString& CURRFILE_PATH() const { return current_path_; }
    /// Makes `path` the current file, and shows it in the status line.
    void SetCurrentPath(const QString& path);

signals:
    void FilesSelected(const QStringList& paths);
    void ViewRequested(const QString& path);

private:
    void TSAddBtnClick();
    void TSOpenBtnClick();
    void TSUpBtnClick();
    void ReadTiles();
    [[nodiscard]] QString PathOf(const QListWidgetItem* tile) const;

    Shell& shell_;
    std::unique_ptr<Ui::SelectTab> ui_;
    QFileSystemWatcher watcher_;
    QTimer refresh_;
    QString folder_;
    QString current_path_;
};

}  // namespace vexlo
