#include "app/exchange/Receiver.h"

#include <QImageReader>

#include "app/shell/file_kinds.h"
#include "app/shell/paths.h"
#include "app/shell/text_form.h"
#include "crypto/base/FileReplacement.h"
#include "crypto/base/OwnFiles.h"
#include "platform/conversions.h"
#include "platform/tethering/wire.h"
#include "ui_SharePanel.h"

namespace vexlo {
namespace {

// A receiver takes an information text of this size in the stream; its description holds it once
// more, behind the kind and a peer's name.
static_assert(tethering::wire::max_description_size >= most_text_bytes + 1024);

/// Keeps a peer from pushing the buttons of a question off the screen.
constexpr qsizetype longest_sender = 80;

void save(QIODevice& stream, const QString& path) {
    constexpr qint64 chunk_size = 1 << 20;

    const WaitCursor wait;
    FileReplacement file(to_path(path));
    while (!stream.atEnd()) {
        const QByteArray chunk = stream.read(chunk_size);
        if (chunk.isEmpty()) fail("The received file cannot be read. " + stream.errorString());
        file.Write(view_of(chunk));
    }
    file.Commit();
}

}  // namespace

void Receiver::TetheringAppProfile1ResourceReceived(const TRemoteResource& resource) {
    const Message message = parse_description(resource.Hint);
    QIODevice& stream = *resource.Value;
    ui_.Edit5->setText(message.file_name);

    switch (message.kind) {
        case MessageKind::picture: ReceivePicture(stream); break;
        case MessageKind::text:
            if (const auto lines = ReceiveText(stream)) ShowReceived(*lines);
            break;
        case MessageKind::information: ReceivePage(resource.Sender, stream); break;
        case MessageKind::media:
        case MessageKind::page_file: ReceiveFile(message, stream); break;
        case MessageKind::unknown: break;
    }
}

void Receiver::ReceivePicture(QIODevice& stream) {
    ui_.Incoming->setCurrentWidget(ui_.Image4);
    const QImage picture = QImageReader(&stream).read();
    if (picture.isNull()) return;
    ui_.Image4->SetPicture(picture);
    shell_.SetStatus("Photo Received from Device Sent.");
}

std::optional<QStringList> Receiver::ReceiveText(QIODevice& stream) {
    const QByteArray bytes = stream.size() <= most_text_bytes ? stream.readAll() : QByteArray();
    if (bytes.size() != stream.size() || !is_within_limits(bytes)) {
        shell_.SetStatus("Text Not Received from Device.");
        return std::nullopt;
    }
    return from_byte_form(bytes);
}

void Receiver::ShowReceived(const QStringList& lines) {
    ShowText(lines);
    shell_.SetStatus("Text Received from Device Sent.");
}

void Receiver::ReceivePage(const QHostAddress& sender, QIODevice& stream) {
    const auto lines = ReceiveText(stream);
    if (!lines) return;
    const QString caption = lines->value(0);
    if (!pages_.PageNamed(caption)) return ShowReceived(*lines);

    // Anyone on the network can send one, and the user's next encryption would use its key.
    const QString from = sender.isNull() ? "an unknown address" : sender.toString();
    if (!shell_.dialogs().Ask(Dialogs::Tone::warning,
                              "Do You want the " + caption + " Page just Sent from " + from +
                                  "? Its Key and Settings replace those on Your " + caption +
                                  " Page.")) {
        return shell_.SetStatus(caption + " Page from " + from + " Declined.");
    }
    ShowReceived(*lines);
    pages_.Restore(*lines, settings_.SENDFILE_PATH);
}

void Receiver::ShowText(const QStringList& lines) {
    ui_.Memo3->SetContent(lines.join('\n'));
    ui_.Incoming->setCurrentWidget(ui_.Memo3);
}

void Receiver::ReceiveFile(const Message& message, QIODevice& stream) {
    const QString& name = message.file_name;
    if (!is_plain_file_name(name)) {
        return shell_.SetStatus("A File without a usable Name was Refused.");
    }

    const QString path = join_path(settings_.SENDFILE_PATH, name);
    OwnFiles::Refuse(to_path(path));  // Before the question, which it would make pointless.

    const bool is_media = message.kind == MessageKind::media;
    const QString question = is_media ? "Do You want to Add this Media or Database File - "
                                      : "Do You want to Accept this File - ";
    const bool accepted = shell_.dialogs().Ask(
        Dialogs::Tone::warning,
        question + name + " just Sent from " + shown_plainly(message.sender).left(longest_sender));
    if (accepted) save(stream, path);

    if (is_media) {
        using enum FileKind;
        if (const FileKind kind = ProcessFile(name);
            kind != picture && kind != text && kind != other) {
            ui_.Image4->SetIcon(icon_of(kind));
        }
        ui_.Incoming->setCurrentWidget(ui_.Image4);
    }
    shell_.SetStatus((is_media ? "Media " : "File ") + name +
                     (accepted ? " Received from Device Sent." : " Declined."));
}

}  // namespace vexlo
