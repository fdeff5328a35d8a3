#pragma once

#include <QTreeWidget>

namespace vexlo {

/// The folders of the file system, from the root. Each is read when it is expanded.
class FolderTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit FolderTree(QWidget* parent = nullptr);

    /// Marks a folder, given by its absolute path, without reporting it as chosen.
    void Mark(const QString& folder);

signals:
    void FolderChosen(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vexlo
