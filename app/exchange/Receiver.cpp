#include "app/exchange/Receiver.h"

#include <QImageReader>
#include <QLocale>
#include <QTime>
#include <algorithm>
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

using namespace Qt::StringLiterals;

// A receiver takes an information text of this size in the stream; its description holds it once
// more, behind the kind and a peer's name.
static_assert(tethering::wire::max_description_size >= most_text_bytes + 1024);

/// Keep a peer from pushing the buttons of a question off the screen.
constexpr qsizetype longest_sender = 80;
constexpr qsizetype longest_shown_name = 80;

/// The list of what came keeps this many entries, the newest first.
constexpr int longest_report = 1000;
/// Where an entry of the list keeps the address that it names.
constexpr int address_role = Qt::UserRole;

/// After the user has declined two pages, or two files, in a row from an address, further ones
/// from there are declined unasked for this long, twice as long after each further decline: a
/// stranger cannot keep questions coming, and a peer that the user wants after all is asked again
/// before long. One No costs an honest sender nothing.
constexpr int declines_before_quiet = 2;
constexpr std::chrono::minutes first_quiet_time{1};
constexpr std::chrono::minutes longest_quiet_time{60};

QString address_of(const QHostAddress& sender) {
    return sender.isNull() ? "an unknown address" : sender.toString();
}

/// A peer's words in a question: quoted, and isolated, so that neither the direction of their
/// letters nor their wording can run into the rest. `words` hold no format character, and so no
/// isolate of their own.
QString quoted(const QString& words) {
    return u"\u201C\u2068"_s + words + u"\u2069\u201D"_s;
}

enum class Entry { none, file, other };

/// What stands in the place where a received file would be saved.
Entry entry_at(const QString& path) {
    std::error_code error;
    switch (std::filesystem::symlink_status(to_path(path), error).type()) {
        case std::filesystem::file_type::not_found: return Entry::none;
        case std::filesystem::file_type::regular: return Entry::file;
        default: return Entry::other;
    }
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

/// The row that leaves a full list: the oldest of the address that has the most entries, so that a
/// stranger who floods the list pushes out only its own.
int row_that_gives_way(const QListWidget& list) {
    QHash<QString, int> entries;
    for (int row = 0; row < list.count(); ++row)
        ++entries[list.item(row)->data(address_role).toString()];
    const int most = *std::ranges::max_element(entries);
    int row = list.count() - 1;
    while (entries[list.item(row)->data(address_role).toString()] < most) --row;
    return row;
}

}  // namespace

void Receiver::TetheringAppProfile1ResourceReceived(const TRemoteResource& resource) {
    const Message message = parse_description(resource.Hint);
    const QString from = address_of(resource.Sender);
    QIODevice& stream = *resource.Value;
    ui_.Edit5->setText(shown_plainly(message.file_name));

    switch (message.kind) {
        case MessageKind::picture: ReceivePicture(message, from, stream); break;
        case MessageKind::text:
            if (const auto lines =
                    ReceiveText(from, stream, most_text_file_bytes + byte_order_mark_size)) {
                ShowReceived(*lines, shown_plainly(message.file_name), from);
            }
            break;
        case MessageKind::information: ReceivePage(from, stream); break;
        case MessageKind::media:
        case MessageKind::page_file: ReceiveFile(message, from, stream); break;
        case MessageKind::unknown: Report(from, "A Message of an unknown Kind was Refused."); break;
    }
}

void Receiver::NoRoomFor(const QHostAddress& sender, qint64 size) {
    Report(address_of(sender), "A Message of " + QLocale().formattedDataSize(size) +
                                   " was Refused: there is no room for it on the disk now.");
}

void Receiver::Report(const QString& from, const QString& outcome) {
    shell_.SetStatus(outcome);
    auto* entry = new QListWidgetItem(QTime::currentTime().toString(u"HH:mm:ss") + "  " + from +
                                      "  " + outcome);
    entry->setToolTip(entry->text());  // Whole, where the list is too narrow for it.
    entry->setData(address_role, from);
    ui_.ShrReceived->insertItem(0, entry);
    if (ui_.ShrReceived->count() > longest_report)
        delete ui_.ShrReceived->takeItem(row_that_gives_way(*ui_.ShrReceived));
}

void Receiver::ReceivePicture(const Message& message, const QString& from, QIODevice& stream) {
    QImageReader reader(&stream);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        return Report(
            from, "Photo Not Received from Device: it cannot be shown. " + reader.errorString());
    }
    ui_.Image4->SetPicture(picture);
    ui_.Incoming->setCurrentWidget(ui_.Image4);
    ui_.IncomingFrom->setText("From " + from + ": " + shown_plainly(message.file_name));
    Report(from, "Photo Received from Device Sent.");
}

std::optional<QStringList> Receiver::ReceiveText(const QString& from, QIODevice& stream,
                                                 qint64 most_bytes) {
    // Before a byte is read: the stream may be as large as the sender's disk.
    if (stream.size() > most_bytes) {
        Report(from, QString("Text Not Received from Device: it is over %1 MB, more than is "
                             "sent as a text.")
                         .arg(most_bytes >> 20));
        return std::nullopt;
    }
    const QByteArray bytes = stream.readAll();
    if (bytes.size() != stream.size() || !is_within_limits(bytes)) {
        Report(from, "Text Not Received from Device.");
        return std::nullopt;
    }
    return from_byte_form(bytes);
}

void Receiver::ShowReceived(const QStringList& lines, const QString& what, const QString& from) {
    ShowText(lines, "From " + from + ": " + what);
    Report(from, "Text Received from Device Sent.");
}

bool Receiver::IsQuiet(const QuietTimes& times, const QString& from) {
    const auto quiet = times.constFind(from);
    return quiet != times.cend() && !quiet->until.hasExpired();
}

void Receiver::Quieten(QuietTimes& times, const QString& from) {
    Quiet& quiet = times[from];
    if (++quiet.declined < declines_before_quiet) return;
    quiet.time = std::clamp(2 * quiet.time, first_quiet_time, longest_quiet_time);
    quiet.until = QDeadlineTimer(quiet.time);
}

void Receiver::ReceivePage(const QString& from, QIODevice& stream) {
    if (IsQuiet(quiet_pages_, from)) {
        return Report(from, "A Page from " + from +
                                " Declined without a question: You declined two in a row from "
                                "there a short while ago.");
    }
    const auto lines = ReceiveText(from, stream, most_text_bytes);
    if (!lines) return;
    const QString caption = lines->value(0);
    if (!pages_.PageNamed(caption)) {
        // Only shown, and unasked: no larger than a text that a peer sends to be shown.
        if (stream.size() > most_text_file_bytes + byte_order_mark_size) {
            return Report(from,
                          "Text Not Received from Device: it names no page, and is too "
                          "long to be shown.");
        }
        return ShowReceived(*lines, "a text", from);
    }

    // Anyone on the network can send one, and the user's next encryption would use its key.
    if (!shell_.dialogs().Ask(Dialogs::Tone::unbidden,
                              "Do You want the " + caption + " Page just Sent from " + from +
                                  "? Its Key and Settings replace those on Your " + caption +
                                  " Page.")) {
        Quieten(quiet_pages_, from);
        return Report(from, caption + " Page from " + from + " Declined.");
    }
    quiet_pages_.remove(from);
    ShowReceived(*lines, "the " + caption + " Page", from);
    pages_.Restore(*lines, settings_.SENDFILE_PATH);
}

void Receiver::ShowText(const QStringList& lines, const QString& origin) {
    ui_.Memo3->SetContent(lines.join('\n'));
    ui_.Incoming->setCurrentWidget(ui_.Memo3);
    ui_.IncomingFrom->setText(origin);
}

void Receiver::ReceiveFile(const Message& message, const QString& from, QIODevice& stream) {
    const QString& name = message.file_name;
    if (is_temporary_name(name)) {
        return Report(from, "A File was Refused: " + temporary_name_refusal(name));
    }
    if (!is_plain_file_name(name)) return Report(from, "A File without a usable Name was Refused.");

    const bool is_media = message.kind == MessageKind::media;
    const QString kind = is_media ? "Media " : "File ";
    const QString path = join_path(settings_.SENDFILE_PATH, name);
    // Before the question, which they would make pointless; quietly, as a stranger may send many.
    try {
        OwnFiles::Refuse(to_path(path));
    } catch (const Exception&) {
        return Report(from, kind + name +
                                " Refused: the program keeps a file of its own under "
                                "that name in Your receive folder.");
    }
    const Entry standing = entry_at(path);
    if (standing == Entry::other) {
        return Report(from, kind + name +
                                " Refused: Your receive folder holds something of "
                                "that name that is not a file.");
    }
    if (IsQuiet(quiet_files_, from)) {
        return Report(from, kind + name + " from " + from +
                                " Declined without a question: You declined two in a row from "
                                "there a short while ago.");
    }

    // The address is what the network says; the rest is the peer's word.
    QString question = (is_media ? "Do You want to Add this Media or Database File just Sent from "
                                 : "Do You want to Accept this File just Sent from ") +
                       from + "? Its name is " +
                       quoted(shortened_in_the_middle(name, longest_shown_name)) +
                       ", and its sender calls itself " +
                       quoted(shown_plainly(message.sender, longest_sender)) + ".";
    if (standing == Entry::file) {
        question += " It replaces the file of that name in Your receive folder.";
    }
    const bool accepted = shell_.dialogs().Ask(Dialogs::Tone::unbidden, question);
    if (accepted) {
        quiet_files_.remove(from);
        try {
            save(stream, path);
        } catch (...) {
            Report(from, kind + name + " Not Saved.");  // And the error says why.
            throw;
        }
    } else {
        Quieten(quiet_files_, from);
    }

    if (is_media) {
        using enum FileKind;
        if (const FileKind file_kind = ProcessFile(name);
            file_kind != picture && file_kind != text && file_kind != other) {
            ui_.Image4->SetIcon(icon_of(file_kind));
        }
        ui_.Incoming->setCurrentWidget(ui_.Image4);
        ui_.IncomingFrom->setText("From " + from + ": " + name);
    }
    Report(from, kind + name + (accepted ? " Received from Device Sent." : " Declined."));
}

}  // namespace vexlo
