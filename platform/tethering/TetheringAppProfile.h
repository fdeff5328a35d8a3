#pragma once

#include <QHash>
#include <QPointer>
#include <functional>

#include "platform/tethering/Inbox.h"
#include "platform/tethering/TetheringManager.h"

namespace vexlo {

/// What peers see of a program and send to: it sends and receives messages, each a description
/// and a stream. Memory does not grow with a stream on either side.
class TTetheringAppProfile {
public:
    /// `manager` must outlive the profile.
    explicit TTetheringAppProfile(TTetheringManager& manager);
    TTetheringAppProfile(const TTetheringAppProfile&) = delete;
    TTetheringAppProfile& operator=(const TTetheringAppProfile&) = delete;
    ~TTetheringAppProfile();

    /// A message has arrived. Comes from the event loop, in order of arrival, one at a time and
    /// never while a `SendStream` waits. The handler may open a dialog: messages are taken
    /// meanwhile and wait their turn. It must not raise.
    std::function<void(TTetheringAppProfile&, const TRemoteResource&)> OnResourceReceived;
    /// A message of that many bytes from that address was refused for want of room on the disk,
    /// which its sender learns only as a refusal. Comes as `OnResourceReceived` does, in turn with
    /// the messages; of those that come while deliveries are held, only the first of each address,
    /// since a stranger can cause many.
    std::function<void(TTetheringAppProfile&, const QHostAddress&, qint64)> OnResourceRefused;

    [[nodiscard]] TTetheringManager& Manager() const { return FManager; }
    /// Random, and new for every profile.
    [[nodiscard]] const QString& Identifier() const { return FIdentifier; }

    /// The name that others see as `ProfileText`.
    [[nodiscard]] const QString& Text() const { return FText; }
    void SetText(const QString& text) { FText = text; }

    /// Whether the profile is published and takes new messages.
    [[nodiscard]] bool Enabled() const;
    void SetEnabled(bool enabled);

    /// True when the connection to the manager of `remote` stands. The profile is then connected
    /// for as long as that pairing lasts, whatever becomes of a single send. Never waits.
    bool Connect(const TTetheringProfileInfo& remote);

    /// Sends `description` and all of `stream`, which must be open and seekable, from its start.
    /// True when the peer has taken the whole of both; its user is not waited for. False when it
    /// refuses them, hangs up or stalls. Runs the event loop meanwhile, without user input.
    ///
    /// Raises `Exception`, and the peer gets nothing, when `remote` is unknown or not connected,
    /// the description is over 64 MiB and 64 KiB of UTF-8, or the stream cannot be read or changes
    /// its size.
    bool SendStream(const TTetheringProfileInfo& remote, const QString& description,
                    QIODevice& stream);

    /// Until each hold has had its release, messages are taken but not delivered. Those that
    /// waited then come from the event loop, not from within the release.
    void HoldDeliveries() { inbox_.Deliveries().Hold(); }
    void ReleaseDeliveries() { inbox_.Deliveries().Release(); }

private:
    friend class TTetheringManager;

    TTetheringManager& FManager;
    const QString FIdentifier;
    QString FText;

    tethering::Inbox inbox_;
    /// For each remote profile's identifier, the pairing under which it was connected.
    QHash<QString, QPointer<QObject>> connections_;
};

}  // namespace vexlo
