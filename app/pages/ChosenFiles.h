#pragma once

#include <QCheckBox>
#include <QListWidget>

#include "app/shell/Shell.h"

namespace vexlo {

/// The Encrypt tab's list of files, with its check box "Encrypt all Files in above List".
class ChosenFiles {
public:
    ChosenFiles(Shell& shell, QListWidget* ListBox1, QCheckBox* CHKENALL);

    void Add(const QStringList& paths);
    void Clear() { list_->clear(); }
    [[nodiscard]] QStringList Paths() const;
    [[nodiscard]] bool EncryptAll() const { return encrypt_all_->isChecked(); }

    /// Adds the files that the user picks in the open dialog.
    void TEOpnBtnClick();

private:
    Shell& shell_;
    QListWidget* list_;
    QCheckBox* encrypt_all_;
};

}  // namespace vexlo
