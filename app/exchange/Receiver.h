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

/// What comes in from a peer: shows it, restores a page from it, or asks whether to keep it.
class Receiver {
public:
    Receiver(Shell& shell, const Settings& settings, EncryptTab& pages, Ui::SharePanel& ui)
        : shell_(shell), settings_(settings), pages_(pages), ui_(ui) {}

    void TetheringAppProfile1ResourceReceived(const TRemoteResource& resource);

    void ShowText(const QStringList& lines);

private:
    void ReceivePicture(QIODevice& stream);
    /// The lines, or nothing when they cannot be loaded or are over `most_bytes`.
    std::optional<QStringList> ReceiveText(QIODevice& stream, qint64 most_bytes);
    /// Shows the lines, and reports them received.
    void ShowReceived(const QStringList& lines);
    /// A page's information text changes the page only when the user agrees.
    void ReceivePage(const QHostAddress& sender, QIODevice& stream);
    void ReceiveFile(const Message& message, const QHostAddress& sender, QIODevice& stream);

    /// How long the pages, or the files, of an address are declined unasked, once the user has
    /// declined more than `grace` of them in a row. Longer with each further No.
    struct Quiet {
        int declined = 0;
        std::chrono::minutes time{0};
        QDeadlineTimer until;
    };
    using QuietTimes = QHash<QString, Quiet>;
    [[nodiscard]] static bool IsQuiet(const QuietTimes& times, const QString& from);
    static void Quieten(QuietTimes& times, const QString& from, int grace);

    Shell& shell_;
    const Settings& settings_;
    EncryptTab& pages_;
    Ui::SharePanel& ui_;
    /// For each address that the user declined a page, or a file, from.
    QuietTimes quiet_pages_, quiet_files_;
};

}  // namespace vexlo
