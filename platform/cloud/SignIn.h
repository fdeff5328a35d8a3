#pragma once

#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include "platform/cloud/wire.h"

namespace vexlo {

/// How a service wants OAuth 2 spoken.
struct OAuthDialect {
    wire::Fields authorize_fields;  ///< The scope, and whatever else the service asks for.
    bool pkce = true;
    bool sends_secret = true;
    /// The redirect is answered by a listener on this machine, not caught by the sign-in window.
    bool listens = false;
};

/// One sign-in by authorization code (RFC 6749, 4.1), from the page to open until the redirect.
/// A redirect that lacks this sign-in's random `state` is ignored.
class SignIn : public QObject {
    Q_OBJECT

public:
    /// Starts the listener, if the dialect has one, on the loopback adapter and the port of
    /// `redirect`, or on any port for 0. Raises when the port is taken.
    SignIn(const OAuthDialect& dialect, const QString& authorize_address, const QString& redirect,
           const QString& client_id);

    /// The service's authorisation page.
    [[nodiscard]] const QUrl& Address() const { return address_; }

    /// The window asks before it goes anywhere. True for the redirect, which it must not load.
    [[nodiscard]] bool Catch(const QUrl& url);

    [[nodiscard]] bool IsFinished() const { return finished_; }

    /// What the token endpoint wants for the code, once finished. Raises when access was refused.
    [[nodiscard]] wire::Fields Grant() const;

signals:
    /// The redirect has come, with a code or with a refusal.
    void Finished();

private:
    void Answer(QTcpSocket& browser);
    bool Accept(const QUrl& url);

    QTcpServer listener_;
    QUrl redirect_;
    QUrl address_;
    QString state_ = wire::random_text();
    QString verifier_;  ///< Empty without PKCE (RFC 7636).
    QString code_;
    QString refusal_;
    bool finished_ = false;
};

}  // namespace vexlo
