/*
 * Shows one folder as tiles beside the folder tree and reports chosen files through signals. Each
 * way into a folder ends in OpenFolder, which sets folder_, watches it, fills the tiles and marks
 * it in the tree. Later changes on disk start a timer that runs ReadTiles alone, so marks survive.
 * Tiles hold bare names, and PathOf is right only while folder_ is the folder they were read from.
 */
#include "app/workspace/SelectTab.h"

#include <QDir>
#include <QShortcut>

#include "app/shell/forms.h"
#include "app/shell/paths.h"
#include "app/workspace/TileDelegate.h"
#include "ui_SelectTab.h"

namespace vexlo {
namespace {

bool is_folder(const QListWidgetItem* tile) {
    return tile->data(TileDelegate::is_folder_role).toBool();
}

}  // namespace

SelectTab::SelectTab(Shell& shell, const Settings& settings)
    : shell_(shell), ui_(build_form<Ui::SelectTab>(this)) {
    ui_->TileList->setItemDelegate(new TileDelegate(settings, this));

    shell.OnClick(ui_->TSAddBtn, this, &SelectTab::TSAddBtnClick);
    shell.OnClick(ui_->TSOpenBtn, this, &SelectTab::TSOpenBtnClick);
    shell.OnClick(ui_->TSUpBtn, this, &SelectTab::TSUpBtnClick);
    // Not `activated`: on some desktops that is the single click which only marks a tile here.
    connect(ui_->TileList, &QListView::doubleClicked, ui_->TSOpenBtn, &QPushButton::click);
    new QShortcut(Qt::Key_Return, ui_->TileList, ui_->TSOpenBtn, &QPushButton::click,
                  Qt::WidgetShortcut);
    connect(ui_->Folders, &FolderTree::FolderChosen, this, &SelectTab::OpenFolder);
    connect(ui_->TileList, &QListWidget::currentItemChanged, this,
            [this](const QListWidgetItem* tile) {
                // There is no current tile after the list is cleared, and the path then stays as
                // it was.
                if (tile) SetCurrentPath(PathOf(tile));
            });

    // Changes come in bursts, and are met with one reading.
    refresh_.setSingleShot(true);
    refresh_.setInterval(std::chrono::milliseconds(300));
    connect(&refresh_, &QTimer::timeout, this, &SelectTab::ReadTiles);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A running timer is not restarted, or steady changes could put off the reading for ever.
        // Changes at 0, 100 and 250 ms lead to one reading at about 300 ms.
        if (!refresh_.isActive()) refresh_.start();
    });
}

SelectTab::~SelectTab() {
    // Qt deletes child widgets after this class's members are gone, and a last change of the
    // current item would reach handlers that use them.
    ui_->Folders->disconnect(this);
    ui_->TileList->disconnect(this);
}

void SelectTab::OpenFolder(const QString& folder) {
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    folder_ = folder;
    // Watched before it is read, so that a change during the reading is reported too.
    watcher_.addPath(folder_);

    // ReadTiles keeps tiles by name, so without this a marked "notes" would stay marked in another
    // folder that also has a "notes".
    ui_->TileList->clear();
    ReadTiles();
    ui_->Folders->Mark(folder_);
    ui_->FolderLabel->setText(folder_);
    ui_->TSUpBtn->setEnabled(!QDir(folder_).isRoot());
    SetCurrentPath(folder_);
}

/// Tiles that are still there stay, marked or not.
void SelectTab::ReadTiles() {
    QListWidget* tiles = ui_->TileList;
    // Removing the current tile makes another one current, which would change the current path
    // without a click.
    const QSignalBlocker silence(tiles);
    const QFileInfoList entries = QDir(folder_).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::IgnoreCase);

    QHash<QString, bool> missing;  // From a name to whether it is a folder's.
    for (const QFileInfo& entry : entries) missing.insert(entry.fileName(), entry.isDir());
    for (int row = tiles->count() - 1; row >= 0; --row) {
        const QListWidgetItem* tile = tiles->item(row);
        const auto entry = missing.constFind(tile->text());
        // A name that has passed from a file to a folder, or back, gets a new tile.
        if (entry != missing.cend() && *entry == is_folder(tile)) {
            missing.erase(entry);
        } else {
            delete tiles->takeItem(row);
        }
    }
    for (int row = 0; row < entries.size(); ++row) {
        if (!missing.contains(entries[row].fileName())) continue;
        auto* tile = new QListWidgetItem(entries[row].fileName());
        tile->setData(TileDelegate::is_folder_role, entries[row].isDir());
        // Tiles that stayed are in listing order, so the row is the final place: with docs and
        // b.txt kept from docs, a.txt, b.txt, the new a.txt goes in at row 1.
        tiles->insertItem(row, tile);
    }
}

QString SelectTab::PathOf(const QListWidgetItem* tile) const {
    return join_path(folder_, tile->text());
}

void SelectTab::SetCurrentPath(const QString& path) {
    current_path_ = path;
    shell_.SetStatus(path);
}

void SelectTab::TSAddBtnClick() {
    QStringList paths;
    for (const QListWidgetItem* tile : ui_->TileList->selectedItems()) {
        if (!is_folder(tile)) paths << PathOf(tile);
    }
    if (paths.isEmpty())
        return shell_.SetStatus("Click one or more Files first.", Shell::Sentence::complaint);
    emit FilesSelected(paths);
}

void SelectTab::TSOpenBtnClick() {
    const QListWidgetItem* tile = ui_->TileList->currentItem();
    if (!tile) return shell_.SetStatus("Click a File first.", Shell::Sentence::complaint);
    // PathOf makes its own text first, as OpenFolder deletes the tile.
    if (is_folder(tile)) return OpenFolder(PathOf(tile));
    emit ViewRequested(PathOf(tile));
}

void SelectTab::TSUpBtnClick() {
    // Gives "/home" for "/home/a", but "/home/a" for "/home/a/", so folder_ must not end in a
    // slash. At the root the button is disabled.
    OpenFolder(QFileInfo(folder_).path());
}

}  // namespace vexlo
