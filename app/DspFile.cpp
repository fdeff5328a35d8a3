/*
 * Routes a file to whatever can show it: the system's viewer, or this window's tab for pictures,
 * texts or media. ShowFile judges the kind from the path, turns away what may not be opened, and
 * then picks the route. The routes inside the window all pass through Show, which brings the
 * chosen tab to the front. ShowPicture can also be entered directly, with a picture that is
 * already in memory.
 */
#include "app/DspFile.h"

#include <QDesktopServices>
#include <QFileInfo>

#include "app/shell/file_kinds.h"
#include "app/shell/forms.h"
#include "app/shell/previews.h"
#include "app/workspace/MediaPlayer.h"
#include "platform/conversions.h"
#include "ui_DspFile.h"

namespace vexlo {

TDspFile1::TDspFile1(Shell& shell, const Settings& settings)
    : shell_(shell), settings_(settings), ui_(build_form<Ui::DspFile>(this)) {
    // An open viewer does not keep the application running after the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
}

TDspFile1::~TDspFile1() = default;

void TDspFile1::ShowFile(const QString& path) {
    const FileKind kind = ProcessFile(path);
    // The system would run a program rather than show it, so it gets only the kinds that we know.
    if (kind == FileKind::other || (kind == FileKind::database && !settings_.EXTVIEWER_FLG)) {
        return shell_.SetStatus("There is no Viewer for this kind of File: " + path,
                                Shell::Sentence::complaint);
    }
    const QFileInfo file(path);
    // Also turns away a folder, even one whose name ends like a picture's.
    if (!file.isFile()) fail("The file does not exist !");

    const WaitCursor wait;
    if (settings_.EXTVIEWER_FLG) {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()))) return;
        fail("The system has no viewer for \"" + path + "\".");
    }
    if (kind == FileKind::picture) return ShowPicture(read_picture(path));
    if (is_playable(kind)) return ShowMedia(file.absoluteFilePath());
    ShowText(path);
}

void TDspFile1::ShowPicture(const QImage& picture) {
    ui_->Image1->SetPicture(picture);
    Show(ui_->TabItem1);
}

void TDspFile1::ShowText(const QString& path) {
    constexpr qsizetype most_bytes = 1 << 20;
    const TextPreview preview = read_text(path, most_bytes);
    // A null character is taken as the sign of binary content.
    if (preview.text.contains(QChar::Null)) {
        ui_->Memo1->SetContent("This file is not plain text. An external viewer may show it.");
    } else {
        const auto end = preview.whole ? "" : "\n\n[The rest of the file is not shown.]";
        ui_->Memo1->SetContent(preview.text + end);
    }
    Show(ui_->TabItem2);
}

void TDspFile1::ShowMedia(const QString& path) {
    // Made at the first media file and kept for later ones. The layout gives it a parent, which
    // deletes it.
    if (!player_) ui_->MediaLayout->addWidget(player_ = new MediaPlayer);
    Show(ui_->TabItem3);
    player_->Play(path);
}

void TDspFile1::Show(QWidget* tab) {
    ui_->TabControl1->setCurrentWidget(tab);
    ui_->Label1->setText(shell_.Status());
    show();
    raise();
    activateWindow();
}

}  // namespace vexlo
