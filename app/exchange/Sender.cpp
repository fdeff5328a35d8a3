/*
 * Sends the active page's information and files, or one file chosen on the share panel, to the
 * chosen peer. `Preview` records in `previewed_` and `holds_text_` what the panel has loaded, and
 * `SendBtnClick` relies on both to send a picture or a text from the panel, and anything else
 * straight from disk. Every send ends in `Peers::Send`, which raises on failure, so a success
 * message is reached only after the peer has taken everything.
 */
#include "app/exchange/Sender.h"

#include <QBuffer>
#include <QFileInfo>
#include <QScopeGuard>

#include "app/shell/file_kinds.h"
#include "app/shell/paths.h"
#include "app/shell/previews.h"
#include "app/shell/text_form.h"
#include "platform/conversions.h"
#include "ui_SharePanel.h"

namespace vexlo {

Sender::Sender(Shell& shell, const Settings& settings, Peers& peers, EncryptTab& pages,
               Ui::SharePanel& ui)
    : shell_(shell), settings_(settings), peers_(peers), pages_(pages), ui_(ui) {
    shell.OnClick(pages.TESendBtn(), this, &Sender::TESendBtnClick);
    shell.OnClick(ui.TSSelectBtn, this, &Sender::TSSelectBtnClick);
    shell.OnClick(ui.SendBtn, this, &Sender::SendBtnClick);
    connect(&peers, &Peers::SendingPossible, pages.TESendBtn(), &QWidget::setEnabled);
    connect(&peers, &Peers::SendingPossible, ui.SendBtn, &QWidget::setEnabled);
}

void Sender::TESendBtnClick() {
    // Whatever keeps this send from going, the status line must not say that the last one went.
    shell_.SetStatus({});
    const QString peer = peers_.ChosenPeer();
    const Page& page = pages_.ActivePage();
    const QStringList lines = page.Information();
    SendText(describe_for_peer(MessageKind::information, peer, lines.join('\n')), lines);

    // Runs when a file below throws, as the information has already gone by then. The files go one
    // by one: if the second of three fails, the peer has the first, and the third is not tried.
    auto without_files = qScopeGuard(
        [this] { shell_.SetStatus("Encryption Information Sent, but a File did not follow."); });
    for (const QString& path : page.Files()) TETethSendFile(path);
    without_files.dismiss();

    // "Taken" says that the peer holds them, not that its user wants them.
    shell_.SetStatus(
        "Encryption Information and Files Sent: the Receiver uses them only if it Accepts them.");
}

void Sender::TETethSendFile(const QString& path) {
    // Says that the texts were sent because `TESendBtnClick` sends them before it comes to the
    // files.
    if (path.isEmpty()) fail("The settings and texts were sent. This page names no file to send.");
    SendFile(MessageKind::page_file, path);
}

void Sender::TSSelectBtnClick() {
    const QStringList chosen = shell_.OpenDialog1().Execute(OpenDialog::all_files);
    if (chosen.isEmpty()) return;
    ui_.Edit4->setText(chosen.first());
    // A file without an extension is named in the field but not previewed, and `SendBtnClick` does
    // nothing for it.
    if (!trim(extension_of(chosen.first())).isEmpty()) Preview(chosen.first());
}

void Sender::Preview(const QString& path) {
    const WaitCursor wait;
    const FileKind kind = ProcessFile(path);
    // Cleared first and set again only at the end, so that a read that throws leaves no file
    // counted as previewed, and `SendPicture` cannot send what an earlier preview left behind.
    previewed_.clear();
    holds_text_ = false;
    ui_.Image3->SetIcon(icon_of(kind));
    ui_.Outgoing->setCurrentWidget(ui_.Image3);

    if (kind == FileKind::picture) ui_.Image3->SetPicture(read_picture(path));
    if (is_textual(kind)) {
        const TextPreview preview = read_text(path, most_text_file_bytes);
        // A text that was cut short or is not plain does not count as text: the memo is emptied,
        // and the file is sent as it stands on disk.
        holds_text_ = preview.whole && preview.plain;
        ui_.Memo2->SetContent(holds_text_ ? preview.text : QString());
        // Other textual kinds keep their icon in view, but their text is in the memo and is still
        // sent as text.
        if (holds_text_ && kind == FileKind::text) ui_.Outgoing->setCurrentWidget(ui_.Memo2);
    }
    previewed_ = path;
}

void Sender::SendBtnClick() {
    const QString path = ui_.Edit4->text();
    if (trim(extension_of(path)).isEmpty()) return;
    shell_.SetStatus({});  // As for a page.
    const QString peer = peers_.ChosenPeer();
    const FileKind kind = ProcessFile(path);
    if (kind == FileKind::picture) return SendPicture(peer, path);

    // The path may differ from the last one previewed, and `holds_text_` and the memo would then
    // describe another file.
    if (path != previewed_) Preview(path);
    if (holds_text_) {
        // A peer shows a text no longer than a text file that this side previews.
        SendText(describe_for_peer(MessageKind::text, peer, path), lines_of(ui_.Memo2->Content()),
                 most_text_file_bytes + byte_order_mark_size);
        return shell_.SetStatus("Text Successfully Sent.");
    }
    SendFile(MessageKind::media, path);
    shell_.SetStatus((is_playable(kind) ? "Media File" : "File") +
                     QString(" Sent: the Receiver keeps it only if it Accepts it."));
}

void Sender::SendPicture(const QString& peer, const QString& path) {
    // The picture is taken from `Image3`, so without this check a changed path would send the
    // earlier photo under the new file's name.
    if (path != previewed_) {
        return shell_.dialogs().Tell(Dialogs::Tone::notice,
                                     "Please, Select a Photo before Sending");
    }
    const WaitCursor wait;
    SendBytes(describe_for_peer(MessageKind::picture, peer, path), to_png(ui_.Image3->Picture()));
    shell_.SetStatus("Photo Successfully Sent.");
}

void Sender::SendText(const QString& description, const QStringList& lines, qsizetype most_bytes) {
    const QByteArray bytes = to_byte_form(lines);
    if (!is_within_limits(bytes) || bytes.size() > most_bytes)
        fail("The text is too long to send.");
    SendBytes(description, bytes);
}

void Sender::SendBytes(const QString& description, QByteArray bytes) {
    // The buffer reads from `bytes` without copying it. The parameter is this function's own and
    // outlives the send.
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    peers_.Send(description, stream);
}

void Sender::SendFile(MessageKind kind, const QString& path) {
    // Also turns away a folder, which is reported like a missing file, before any attempt to open
    // it.
    if (!QFileInfo(path).isFile()) throw EFileError("open", to_path(path), ENOENT);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EFileError("open", to_path(path), file.errorString().toStdString());
    }
    // A name of blanks only counts as none, and the suffix this instance shows on the network
    // stands in for it.
    const bool anonymous = trim(settings_.LOCAL_USER).isEmpty();
    peers_.Send(describe_file(kind, path, anonymous ? peers_.OwnSuffix() : settings_.LOCAL_USER),
                file);
}

}  // namespace vexlo
