#include "app/pages/ChosenFiles.h"

#include <QShortcut>

#include "app/shell/file_kinds.h"

namespace vexlo {

ChosenFiles::ChosenFiles(Shell& shell, QListWidget* ListBox1, QCheckBox* CHKENALL)
    : shell_(shell), list_(ListBox1), encrypt_all_(CHKENALL) {
    new QShortcut(
        QKeySequence::Delete, list_, [list = list_] { delete list->currentItem(); },
        Qt::WidgetShortcut);
}

void ChosenFiles::Add(const QStringList& paths) {
    for (const QString& path : paths) {
        list_->addItem(new QListWidgetItem(icon_of(ProcessFile(path)), path));
    }
}

QStringList ChosenFiles::Paths() const {
    QStringList paths;
    for (int row = 0; row < list_->count(); ++row) paths << list_->item(row)->text();
    return paths;
}

void ChosenFiles::TEOpnBtnClick() {
    Add(shell_.OpenDialog1().Execute(OpenDialog::all_files));
}

}  // namespace vexlo
