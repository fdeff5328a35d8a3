#include "app/workspace/SelectTab.h"

#include <QAbstractFileIconProvider>
#include <QFileSystemModel>
#include <QShortcut>

#include "app/shell/forms.h"
#include "app/workspace/TileDelegate.h"
#include "ui_SelectTab.h"

namespace vexlo {
namespace {

/// Tiles draw their own icons, so the models need only this one, and never look inside a file.
class FolderIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType /*type*/) const override { return folder_; }
    QIcon icon(const QFileInfo& /*info*/) const override { return folder_; }
    QString type(const QFileInfo& /*info*/) const override { return {}; }

private:
    QIcon folder_{":/icons/folder.svg"};
};

QFileSystemModel* new_model(QDir::Filters filters, QObject* parent) {
    static FolderIcons icons;
    auto* model = new QFileSystemModel(parent);
    model->setIconProvider(&icons);
    model->setFilter(filters | QDir::NoDotAndDotDot);
    return model;
}

}  // namespace

SelectTab::SelectTab(Shell& shell, const Settings& settings)
    : shell_(shell),
      ui_(build_form<Ui::SelectTab>(this)),
      folders_(new_model(QDir::AllDirs, this)),
      entries_(new_model(QDir::AllDirs | QDir::Files, this)) {
    folders_->setRootPath(QDir::rootPath());
    ui_->FolderTree->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column) {
        ui_->FolderTree->hideColumn(column);
    }
    ui_->TileList->setModel(entries_);
    ui_->TileList->setItemDelegate(new TileDelegate(settings, this));

    shell.OnClick(ui_->TSAddBtn, this, &SelectTab::TSAddBtnClick);
    shell.OnClick(ui_->TSOpenBtn, this, &SelectTab::TSOpenBtnClick);
    shell.OnClick(ui_->TSUpBtn, this, &SelectTab::TSUpBtnClick);
    // Not `activated`: on some desktops that is the single click which only marks a tile here.
    connect(ui_->TileList, &QListView::doubleClicked, ui_->TSOpenBtn, &QPushButton::click);
    new QShortcut(Qt::Key_Return, ui_->TileList, ui_->TSOpenBtn, &QPushButton::click,
                  Qt::WidgetShortcut);
    connect(ui_->FolderTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { OpenFolder(folders_->filePath(index)); });
    connect(ui_->TileList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid()) SetCurrentPath(entries_->filePath(index));
            });

    // The folders above the open one are read in the background, and push it out of sight.
    const auto keep_in_sight = [tree = ui_->FolderTree] {
        if (!tree->underMouse()) tree->scrollTo(tree->currentIndex());
    };
    connect(folders_, &QFileSystemModel::layoutChanged, this, keep_in_sight, Qt::QueuedConnection);
}

SelectTab::~SelectTab() = default;

void SelectTab::OpenFolder(const QString& folder) {
    if (folder.isEmpty() || folder == ui_->FolderLabel->text()) return;
    ui_->FolderLabel->setText(folder);
    ui_->TileList->selectionModel()->clear();
    ui_->TileList->setRootIndex(entries_->setRootPath(folder));
    ui_->FolderTree->setCurrentIndex(folders_->index(folder));
    ui_->TSUpBtn->setEnabled(!QDir(folder).isRoot());
    SetCurrentPath(folder);
}

void SelectTab::SetCurrentPath(const QString& path) {
    current_path_ = path;
    // A folder can also change because another program removes it.
    if (isVisible()) shell_.SetStatus(path);
}

void SelectTab::TSAddBtnClick() {
    QStringList paths;
    for (const QModelIndex& index : ui_->TileList->selectionModel()->selectedIndexes()) {
        if (index.column() == 0 && !entries_->isDir(index)) paths << entries_->filePath(index);
    }
    if (paths.isEmpty()) return shell_.SetStatus("Click one or more Files first.");
    emit FilesSelected(paths);
}

void SelectTab::TSOpenBtnClick() {
    const QModelIndex index = ui_->TileList->currentIndex();
    if (!index.isValid()) return shell_.SetStatus("Click a File first.");
    if (entries_->isDir(index)) return OpenFolder(entries_->filePath(index));
    emit ViewRequested(entries_->filePath(index));
}

void SelectTab::TSUpBtnClick() {
    OpenFolder(QFileInfo(entries_->rootPath()).path());
}

}  // namespace vexlo
