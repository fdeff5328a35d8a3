#pragma once

#include <QCryptographicHash>
#include <QJsonArray>
#include <map>
#include <memory>
#include <optional>

#include "platform/cloud/CloudStorage.h"
#include "platform/cloud/Waiting.h"
#include "tests/platform/cloud/LoopbackServer.h"
#include "tests/platform/cloud/StandInDrive.h"

namespace vexlo::test {

/// A storage service on loopback that is strict about its public interface. This is what the four
/// share: OAuth 2, tokens, paging, and a second host for signed addresses. Every token, code,
/// secret and signature that it deals in contains `secret_mark`.
class StandIn {
public:
    enum class Trouble { bad_request, unauthorized, not_found, name_in_use, throttled, full };

    static constexpr auto secret_mark = "S3CRET";
    static constexpr auto app_key = "the key";
    static constexpr auto app_secret = "app+S3CRET&more";

    virtual ~StandIn() = default;

    virtual CloudEndpoint Endpoint() const = 0;
    /// Speaks https from now on, as the servers that are called `name`: see
    /// `LoopbackServer::ServeOverTls`.
    void ServeOverTls(const QString& name) {
        api_.ServeOverTls(name);
        signed_.ServeOverTls(name);
    }
    /// That its servers took.
    int Connections() const { return api_.connections + signed_.connections; }
    /// The origins of the service's own host and of the one for signed addresses.
    std::pair<QString, QString> Origins() const { return {api_.Origin(), signed_.Origin()}; }
    /// An error in the service's own shape.
    virtual Response Error(Trouble trouble) const = 0;

    /// Tokens as a sign-in would give them.
    Tokens IssueTokens();
    void ExpireAccessToken() { tokens_.access.clear(); }
    void RevokeTokens() { tokens_ = {}; }

    /// Answers the next `count` requests that match `pattern` (see `Request::Is`) with `response`.
    void Inject(const QString& pattern, const Response& response, int count = 1);
    /// How many of `requests` match.
    qsizetype Count(const QString& pattern) const;

    StandInDrive drive;
    /// Sees each response before it goes out, and may change it.
    std::function<void(const Request&, Response&)> tamper;
    /// Sees each request first, and may answer it in place of the service.
    std::function<std::optional<Response>(const Request&)> intercept;
    QList<Request> requests;
    /// The rules of the interface that were broken. Each was answered with an error, too.
    QStringList violations;

protected:
    using Node = StandInDrive::Node;

    struct OAuthRules {
        QMap<QString, QString> authorize_fields;
        bool pkce;
        bool secret;
        bool rotates_refresh_token;
    };

    struct Page {
        QJsonArray entries;
        QString next;  ///< Empty on the last page.
    };

    StandIn(const QString& root_id, OAuthRules rules);

    /// Serves a request that carries a valid token. This and the next may throw their response.
    virtual Response ServeApi(const Request& request) = 0;
    /// Serves a request to a signed address. The default gives a file's content.
    virtual Response ServeSigned(const Request& request);

    CloudEndpoint EndpointAt(const QString& api, const QString& content,
                             const QString& redirect) const;
    QString Origin() const { return api_.Origin(); }
    QString SignedAddress(const QString& path) const;
    Response RedirectToContent(const Node& file) const;

    // Each throws the error that the service would answer with.
    void Require(bool kept, const QString& rule);
    QJsonObject JsonBody(const Request& request);
    Node& Found(Node* node) const;
    Node& AddNew(const Node& parent, const QString& name, bool folder,
                 const QByteArray& content = {});
    /// Checks that "Content-Range" describes the body as the bytes from `offset` on, of `total`.
    void RequireRange(const Request& request, qint64 offset, qint64 total);
    /// Two entries at a time, after a first page that is empty. `cursor` is empty or a `next`.
    Page PageOf(const QJsonArray& entries, const QString& cursor);

    /// An upload in several requests.
    struct Session {
        const Node* parent = nullptr;
        QString name = {};
        qint64 size = 0;
        QByteArray content = {};
        const Node* made = nullptr;  ///< The file, once the session is complete.
    };
    QList<Session> sessions_;  ///< A session's id is its index.

private:
    struct Injection {
        QString pattern;
        Response response;
        int count;
    };

    Response Serve(const Request& request, const std::function<Response()>& route);
    Response Route(const Request& request);
    Response Authorize(const Request& request);
    Response GrantTokens(const Request& request);

    OAuthRules rules_;
    Tokens tokens_;
    int serial_ = 0;
    QMap<QString, QMap<QString, QString>> codes_;  ///< The query that each was asked for with.
    QList<Injection> injections_;
    LoopbackServer api_;
    LoopbackServer signed_;
};

/// A clock for the pace of transfers that moves on only when it is told: each `Pass` ends a
/// window of every wait.
class ManualClock : public PaceClock {
public:
    void EachWindow(std::chrono::milliseconds, QObject& context,
                    std::function<void()> look) override {
        looks_[&context] = std::move(look);
        QObject::connect(&context, &QObject::destroyed,
                         [this, key = &context] { looks_.erase(key); });
    }

    void Pass() {
        const auto looks = looks_;  // A look may end its wait.
        for (const auto& [context, look] : looks) look();
    }

private:
    std::map<QObject*, std::function<void()>> looks_;
};

std::unique_ptr<StandIn> box_stand_in();
std::unique_ptr<StandIn> dropbox_stand_in();
std::unique_ptr<StandIn> google_stand_in();
std::unique_ptr<StandIn> onedrive_stand_in();

}  // namespace vexlo::test
