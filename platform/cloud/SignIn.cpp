/*
 * Builds the address of a service's authorisation page and waits for the redirect that ends the
 * sign-in there. That redirect comes in by one of two ways, `Answer` for a browser that calls the
 * listener or `Catch` for a window that asks first, and both lead to `Accept`, which checks
 * `state_` and stores the outcome. `Grant` then turns the stored code into fields for the token
 * endpoint, so it belongs after `Finished`.
 */
#include "platform/cloud/SignIn.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QUrlQuery>

#include "platform/conversions.h"

namespace vexlo {
namespace {

constexpr qint64 max_request_size = 64 << 10;

QByteArray text_page(const QByteArray& status, const QByteArray& text) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nCache-Control: no-store\r\n" +
           "Connection: close\r\nContent-Length: " + QByteArray::number(text.size()) + "\r\n\r\n" +
           text;
}

}  // namespace

SignIn::SignIn(const OAuthDialect& dialect, const QString& authorize_address,
               const QString& redirect, const QString& client_id)
    : redirect_(redirect) {
    if (dialect.listens) {
        listener_.setProxy(QNetworkProxy::NoProxy);
        if (!listener_.listen(QHostAddress::LocalHost, redirect_.port())) {
            fail(QString("Cannot wait for the sign-in on port %1: %2")
                     .arg(redirect_.port())
                     .arg(listener_.errorString()));
        }
        // For port 0 the system has picked one by now. It must be in `redirect_` before the
        // address is built, and `Grant` repeats the same text, which OAuth requires to be
        // identical.
        redirect_.setPort(listener_.serverPort());
        connect(&listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* browser = listener_.nextPendingConnection()) {
                browser->setReadBufferSize(max_request_size);
                connect(browser, &QTcpSocket::readyRead, this, [=, this] { Answer(*browser); });
                connect(browser, &QTcpSocket::disconnected, browser, &QObject::deleteLater);
            }
        });
    }

    wire::Fields query = {{"response_type", "code"},
                          {"client_id", client_id},
                          {"redirect_uri", redirect_.toString()},
                          {"state", state_}};
    if (dialect.pkce) {
        // Only the hash travels in the address; the verifier itself stays here until `Grant` sends
        // it with the code.
        verifier_ = wire::random_text();
        const QByteArray digest =
            QCryptographicHash::hash(verifier_.toLatin1(), QCryptographicHash::Sha256);
        query.append(
            {{"code_challenge_method", "S256"}, {"code_challenge", wire::base64url(digest)}});
    }
    address_ = wire::address(authorize_address, query + dialect.authorize_fields);
}

bool SignIn::Catch(const QUrl& url) {
    if (listener_.isListening()) return false;
    if (!url.matches(redirect_, QUrl::RemoveQuery | QUrl::RemoveFragment)) return false;
    Accept(url);
    // True even when `Accept` turned the redirect down, as the window must load neither.
    return true;
}

wire::Fields SignIn::Grant() const {
    // The code is also empty before the redirect has come, so asking too early raises as well.
    if (code_.isEmpty()) fail("The sign-in was refused: " + refusal_);
    wire::Fields grant = {{"grant_type", "authorization_code"},
                          {"code", code_},
                          {"redirect_uri", redirect_.toString()}};
    if (!verifier_.isEmpty()) grant.append({"code_verifier", verifier_});
    return grant;
}

void SignIn::Answer(QTcpSocket& browser) {
    // A request may arrive in parts. `peek` leaves them in the socket, so that the next
    // `readyRead` sees the head from its start.
    if (!browser.peek(max_request_size).contains("\r\n\r\n")) return;
    const QByteArray target = browser.readAll().split(' ').value(1);  // GET <target> HTTP/1.1
    browser.write(Accept(QUrl::fromEncoded(target))
                      ? text_page("200 OK", "You can close this page and go back to Vexlo.")
                      : text_page("400 Bad Request", "This is not the sign-in that Vexlo awaits."));
    browser.flush();
    browser.disconnectFromHost();
}

bool SignIn::Accept(const QUrl& url) {
    // The query is a form, in which "+" stands for a blank.
    const QUrlQuery query(url.query(QUrl::FullyEncoded).replace('+', "%20"));
    const auto field = [&](const char* name) {
        return query.queryItemValue(name, QUrl::FullyDecoded);
    };
    // The first matching redirect wins: a page that is loaded again gets false, and the stored
    // code stays.
    if (finished_ || field("state") != state_) return false;

    code_ = field("code");
    refusal_ = field(query.hasQueryItem("error_description") ? "error_description" : "error");
    // Set, like the code and the refusal, before the signal, since a slot may call `Grant` at
    // once.
    finished_ = true;
    emit Finished();
    return true;
}

}  // namespace vexlo
