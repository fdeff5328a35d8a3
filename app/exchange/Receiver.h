#pragma once

#include <QDeadlineTimer>
#include <QHash>

#include "app/exchange/messages.h"
#include "app/pages/EncryptTab.h"
#include "platform/tethering/records.h"

namespace vexlo {

namespace Ui {
class SharePanel;
}

/// What comes in from a peer: shows it, restores a page from it, or asks whether to keep it. What
/// became of each message stays in the list `ShrReceived`, with the address that it came from.
class Receiver {
public:
    Receiver(Shell& shell, const Settings& settings, EncryptTab& pages, Ui::SharePanel& ui)
        : shell_(shell), settings_(settings), pages_(pages), ui_(ui) {}

    void TetheringAppProfile1ResourceReceived(const TRemoteResource& resource);
    /// A message from `sender` of `size` bytes found no room in the spool.
    void NoRoomFor(const QHostAddress& sender, qint64 size);

    /// Shows lines in the place of a received text, as having come from `origin`.
    void ShowText(const QStringList& lines, const QString& origin);

private:
    void ReceivePicture(const Message& message, const QString& from, QIODevice& stream);
    /// The lines, or nothing when they cannot be loaded or are over `most_bytes`.
    std::optional<QStringList> ReceiveText(const QString& from, QIODevice& stream,
                                           qint64 most_bytes);
    /// Shows the lines, and reports them received.
    void ShowReceived(const QStringList& lines, const QString& what, const QString& from);
    /// A page's information text changes the page only when the user agrees.
    void ReceivePage(const QString& from, QIODevice& stream);
    void ReceiveFile(const Message& message, const QString& from, QIODevice& stream);

    /// Puts `outcome` in the status line, and with the time and `from` in the list of what came.
    void Report(const QString& from, const QString& outcome);

    /// How long the pages, or the files, of an address are declined unasked, once the user has
    /// declined two of them in a row. Longer with each further No.
    struct Quiet {
        int declined = 0;
        std::chrono::minutes time{0};
        QDeadlineTimer until;
    };
    using QuietTimes = QHash<QString, Quiet>;
    [[nodiscard]] static bool IsQuiet(const QuietTimes& times, const QString& from);
    static void Quieten(QuietTimes& times, const QString& from);

    Shell& shell_;
    const Settings& settings_;
    EncryptTab& pages_;
    Ui::SharePanel& ui_;
    /// For each address that the user declined a page, or a file, from.
    QuietTimes quiet_pages_, quiet_files_;
};

}  // namespace vexlo
