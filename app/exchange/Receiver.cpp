#include "app/exchange/Receiver.h"

#include <QImageReader>
#include <filesystem>

#include "app/shell/file_kinds.h"
#include "app/shell/paths.h"
#include "app/shell/text_form.h"
#include "crypto/files/FileReplacement.h"
#include "crypto/files/OwnFiles.h"
#include "platform/conversions.h"
#include "platform/tethering/wire.h"
#include "ui_SharePanel.h"

namespace vexlo {
namespace {

// A receiver takes an information text of this size in the stream; its description holds it once
// more, behind the kind and a peer's name.
static_assert(tethering::wire::max_description_size >= most_text_bytes + 1024);

/// Keep a peer from pushing the buttons of a question off the screen.
constexpr qsizetype longest_sender = 80;
constexpr qsizetype longest_shown_name = 80;

/// After the user has declined a page from an address, further pages from there are declined
/// unasked for this long, twice as long after each decline: a stranger cannot keep questions
/// coming, and a peer that the user wants after all is asked again before long.
constexpr std::chrono::minutes first_quiet_time{1};
constexpr std::chrono::minutes longest_quiet_time{60};

QString address_of(const QHostAddress& sender) {
    return sender.isNull() ? "an unknown address" : sender.toString();
}

/// Whether an entry of that path would be replaced by saving there.
bool stands(const QString& path) {
    std::error_code error;
    return std::filesystem::symlink_status(to_path(path), error).type() !=
           std::filesystem::file_type::not_found;
}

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
            if (const auto lines =
                    ReceiveText(stream, most_text_file_bytes + byte_order_mark_size)) {
                ShowReceived(*lines);
            }
            break;
        case MessageKind::information: ReceivePage(resource.Sender, stream); break;
        case MessageKind::media:
        case MessageKind::page_file: ReceiveFile(message, resource.Sender, stream); break;
        case MessageKind::unknown: break;
    }
}

void Receiver::ReceivePicture(QIODevice& stream) {
    ui_.Incoming->setCurrentWidget(ui_.Image4);
    QImageReader reader(&stream);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        return shell_.SetStatus("Photo Not Received from Device: it cannot be shown. " +
                                reader.errorString());
    }
    ui_.Image4->SetPicture(picture);
    shell_.SetStatus("Photo Received from Device Sent.");
}

std::optional<QStringList> Receiver::ReceiveText(QIODevice& stream, qint64 most_bytes) {
    // Before a byte is read: the stream may be as large as the sender's disk.
    if (stream.size() > most_bytes) {
        shell_.SetStatus(QString("Text Not Received from Device: it is over %1 MB, more than is "
                                 "sent as a text.")
                             .arg(most_bytes >> 20));
        return std::nullopt;
    }
    const QByteArray bytes = stream.readAll();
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

bool Receiver::IsQuiet(const QuietTimes& times, const QString& from) {
    const auto quiet = times.constFind(from);
    return quiet != times.cend() && !quiet->until.hasExpired();
}

void Receiver::Quieten(QuietTimes& times, const QString& from, int grace) {
    Quiet& quiet = times[from];
    if (++quiet.declined <= grace) return;
    quiet.time = std::clamp(2 * quiet.time, first_quiet_time, longest_quiet_time);
    quiet.until = QDeadlineTimer(quiet.time);
}

void Receiver::ReceivePage(const QHostAddress& sender, QIODevice& stream) {
    const QString from = address_of(sender);
    if (IsQuiet(quiet_pages_, from)) {
        return shell_.SetStatus("A Page from " + from +
                                " Declined without a question: You declined one from there a "
                                "short while ago.");
    }
    const auto lines = ReceiveText(stream, most_text_bytes);
    if (!lines) return;
    const QString caption = lines->value(0);
    if (!pages_.PageNamed(caption)) {
        // Only shown, and unasked: no larger than a text that a peer sends to be shown.
        if (stream.size() > most_text_file_bytes + byte_order_mark_size) {
            return shell_.SetStatus(
                "Text Not Received from Device: it names no page, and is too "
                "long to be shown.");
        }
        return ShowReceived(*lines);
    }

    // Anyone on the network can send one, and the user's next encryption would use its key.
    if (!shell_.dialogs().Ask(Dialogs::Tone::warning,
                              "Do You want the " + caption + " Page just Sent from " + from +
                                  "? Its Key and Settings replace those on Your " + caption +
                                  " Page.")) {
        Quieten(quiet_pages_, from, 0);
        return shell_.SetStatus(caption + " Page from " + from + " Declined.");
    }
    ShowReceived(*lines);
    pages_.Restore(*lines, settings_.SENDFILE_PATH);
}

void Receiver::ShowText(const QStringList& lines) {
    ui_.Memo3->SetContent(lines.join('\n'));
    ui_.Incoming->setCurrentWidget(ui_.Memo3);
}

void Receiver::ReceiveFile(const Message& message, const QHostAddress& sender, QIODevice& stream) {
    const QString& name = message.file_name;
    if (!is_plain_file_name(name)) {
        return shell_.SetStatus("A File without a usable Name was Refused.");
    }

    const QString path = join_path(settings_.SENDFILE_PATH, name);
    OwnFiles::Refuse(to_path(path));  // Before the question, which it would make pointless.
    const QString from = address_of(sender);
    if (IsQuiet(quiet_files_, from)) {
        return shell_.SetStatus("A File from " + from +
                                " Declined without a question: You declined one from there a "
                                "short while ago.");
    }

    const bool is_media = message.kind == MessageKind::media;
    QString question = (is_media ? "Do You want to Add this Media or Database File - "
                                 : "Do You want to Accept this File - ") +
                       shortened_in_the_middle(name, longest_shown_name) + " just Sent from " +
                       shown_plainly(message.sender).left(longest_sender) + " at " + from + "?";
    if (stands(path)) {
        question += " It replaces the file of that name in Your receive folder.";
    }
    const bool accepted = shell_.dialogs().Ask(Dialogs::Tone::warning, question);
    // A file or two that the user does not want from a peer is no reason to refuse the next.
    if (accepted) {
        quiet_files_.remove(from);
        save(stream, path);
    } else {
        Quieten(quiet_files_, from, 1);
    }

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
