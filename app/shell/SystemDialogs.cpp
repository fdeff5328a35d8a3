#include "app/shell/SystemDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

namespace vexlo {
namespace {

QWidget* owner() {
    return QApplication::activeWindow();
}

QMessageBox::Icon icon_of(Dialogs::Tone tone, bool asks) {
    switch (tone) {
        case Dialogs::Tone::notice: return asks ? QMessageBox::Question : QMessageBox::Information;
        case Dialogs::Tone::error: return QMessageBox::Critical;
        case Dialogs::Tone::warning:
        case Dialogs::Tone::unbidden: break;
    }
    return QMessageBox::Warning;
}

int run_box(Dialogs::Tone tone, const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon_of(tone, buttons.testFlag(QMessageBox::Yes)),
                    QApplication::applicationName(), text, buttons, owner());
    box.setTextFormat(Qt::PlainText);
    // Return, Escape and space give No, and no letter stands for a button.
    box.setDefaultButton(QMessageBox::No);
    for (QAbstractButton* button : box.buttons()) {
        button->setText(QString(button->text()).remove(u'&'));
    }
    // Nor can Tab or an arrow take the user who types on to Yes, where a space would click it.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes);
        yes && tone == Dialogs::Tone::unbidden) {
        yes->setFocusPolicy(Qt::NoFocus);
    }
    return box.exec();
}

/// From "Htm | *.htm;*.html|All Files | *.*" to "Htm (*.htm *.html)" and "All Files (*)".
QStringList name_filters(const QString& filter) {
    const QStringList fields = filter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QString patterns = QString(fields[i + 1]).replace(';', ' ').replace("*.*", "*");
        filters << fields[i].trimmed() + " (" + patterns.simplified() + ")";
    }
    return filters;
}

/// Qt's own file dialog, where the desktop offers none, opens at a size that cuts its columns and
/// its places. The desktop's own dialog has no such widgets, and keeps its size.
void make_room(QFileDialog& dialog) {
    const QFontMetrics font = dialog.fontMetrics();
    QSize room(font.horizontalAdvance(u'x') * 140, font.lineSpacing() * 34);
    if (const QScreen* screen = dialog.screen()) {
        room = room.boundedTo(screen->availableSize() * 9 / 10);
    }
    dialog.resize(room.expandedTo(dialog.sizeHint()));

    if (auto* files = dialog.findChild<QTreeView*>("treeView")) {
        QHeaderView* columns = files->header();
        columns->setStretchLastSection(false);
        columns->setSectionResizeMode(QHeaderView::ResizeToContents);
        columns->setSectionResizeMode(0, QHeaderView::Stretch);  // The name takes what is left.
    }
    // Once it is shown, when the dialog has laid out its halves.
    QTimer::singleShot(0, &dialog, [&dialog] {
        auto* halves = dialog.findChild<QSplitter*>("splitter");
        const auto* places = dialog.findChild<QListView*>("sidebar");
        if (!halves || !places) return;
        const int frame = places->width() - places->viewport()->width();
        const int width = places->sizeHintForColumn(0) + frame;
        halves->setSizes({width, halves->width() - width});
    });
}

QStringList run_file_dialog(QFileDialog& dialog) {
    make_room(dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

}  // namespace

void SystemDialogs::Tell(Tone tone, const QString& message) {
    run_box(tone, message, QMessageBox::Ok);
}

bool SystemDialogs::Ask(Tone tone, const QString& question) {
    return run_box(tone, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> SystemDialogs::AskText(const QString& caption, const QString& prompt) {
    bool confirmed = false;
    const QString text =
        QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, {}, &confirmed);
    return confirmed ? std::optional(text) : std::nullopt;
}

std::optional<QColor> SystemDialogs::ChooseColor(const QColor& current) {
    const QColor color = QColorDialog::getColor(current, owner());
    return color.isValid() ? std::optional(color) : std::nullopt;
}

QString SystemDialogs::ChooseFolder(const QString& current) {
    QFileDialog dialog(owner(), {}, current);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run_file_dialog(dialog).value(0);
}

QStringList SystemDialogs::ChooseFiles(const QString& filter) {
    QFileDialog dialog(owner(), {}, last_folder_, name_filters(filter).join(";;"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    QStringList paths = run_file_dialog(dialog);
    if (!paths.isEmpty()) last_folder_ = QFileInfo(paths.first()).path();
    return paths;
}

QString SystemDialogs::ChooseSavePath(const QString& proposal, const QString& filter,
                                      int filter_index) {
    const QStringList filters = name_filters(filter);
    QFileDialog dialog(owner(), {}, proposal, filters.join(";;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setSupportedSchemes({"file"});
    // Choosing a filter forces its extension onto the name, so the name is given again after it.
    dialog.selectNameFilter(filters.value(filter_index - 1));
    dialog.selectFile(proposal);
    return run_file_dialog(dialog).value(0);
}

}  // namespace vexlo
