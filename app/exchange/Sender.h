#pragma once

#include "app/exchange/Peers.h"
#include "app/exchange/messages.h"
#include "app/pages/EncryptTab.h"
#include "app/shell/text_form.h"

namespace vexlo {

namespace Ui {
class SharePanel;
}

/// What goes out to a peer: the active Encrypt page, or the file chosen on the Share tab.
class Sender : public QObject {
public:
    Sender(Shell& shell, const Settings& settings, Peers& peers, EncryptTab& pages,
           Ui::SharePanel& ui);

private:
    void TESendBtnClick();
    void TETethSendFile(const QString& path);
    void TSSelectBtnClick();
    void SendBtnClick();

    void Preview(const QString& path);
    void SendPicture(const QString& peer, const QString& path);
    /// Raises, sending nothing, for a text of more than `most_bytes` in its byte form.
    void SendText(const QString& description, const QStringList& lines,
                  qsizetype most_bytes = most_text_bytes);
    void SendBytes(const QString& description, QByteArray bytes);
    void SendFile(MessageKind kind, const QString& path);

    Shell& shell_;
    const Settings& settings_;
    Peers& peers_;
    const EncryptTab& pages_;
    Ui::SharePanel& ui_;

    /// The file that the preview shows. The path field can be edited behind its back.
    QString previewed_;
    /// Whether `Memo2` holds that file's whole text, and so can be sent in its place.
    bool holds_text_ = false;
};

}  // namespace vexlo
