/*
 * Runs a cloud service inside the test process on two loopback servers, one for the API and one
 * for signed addresses. Both pass their requests through `Serve`, which records each one, lets
 * `intercept` and then the injections answer first, and otherwise runs the route. `Route` handles
 * the OAuth pages itself and hands the rest to the subclass's `ServeApi` once the bearer token
 * matches. A handler that meets a broken rule throws the finished reply, which `Serve` catches and
 * sends. Sign-in and the token check share `tokens_`, `codes_` and one serial counter.
 */
#include "tests/platform/cloud/StandIn.h"

#include <QJsonDocument>
#include <algorithm>

namespace vexlo::test {
namespace {

// Errors of the token endpoint have OAuth's own shape, whatever shape the subclass gives its other
// errors in `Error`.
Response oauth_error(const char* error, const char* description) {
    return json_response(400, {{"error", error}, {"error_description", description}});
}

}  // namespace

// The two servers are the last members declared, so what their handlers use in this class is built
// before them and destroyed after them.
StandIn::StandIn(const QString& root_id, OAuthRules rules)
    : drive(root_id),
      rules_(std::move(rules)),
      api_([this](const Request& request) {
          return Serve(request, [&] { return Route(request); });
      }),
      signed_([this](const Request& request) {
          return Serve(request, [&] {
              Require(!request.headers.contains("authorization"), "No token to a signed address");
              // `SignedAddress` writes this value escaped, as a%2Bb%2F, so a client that alters
              // the escapes on the way fails here.
              Require(request.query["signature"] == QString("a+b/") + secret_mark, "The signature");
              return ServeSigned(request);
          });
      }) {}

CloudEndpoint StandIn::EndpointAt(const QString& api, const QString& content,
                                  const QString& redirect) const {
    // The host of `signed_` appears in none of these: a client has to learn of it from a reply.
    return {.authorize = Origin() + "/oauth2/authorize",
            .token = Origin() + "/oauth2/token",
            .redirect = redirect,
            .api = Origin() + api,
            .content = Origin() + content,
            .first_pause = std::chrono::milliseconds(1)};
}

// Injections are tried in the order they were added, so several with one pattern answer successive
// requests in turn.
void StandIn::Inject(const QString& pattern, const Response& response, int count) {
    injections_.append({pattern, response, count});
}

qsizetype StandIn::Count(const QString& pattern) const {
    return std::count_if(requests.begin(), requests.end(),
                         [&](const Request& request) { return request.Is(pattern); });
}

Response StandIn::Serve(const Request& request, const std::function<Response()>& route) {
    // Recorded before anything can answer, so that `Count` includes intercepted and injected
    // requests, and `Require` finds the current request last in the list.
    requests.append(request);
    // A reply from here or from an injection goes out at once: it passes no token check and
    // `tamper` does not see it.
    if (intercept) {
        if (std::optional<Response> response = intercept(request)) return *response;
    }
    for (Injection& injection : injections_) {
        // The pattern is tested first, so other requests use up none of the count. With a count of
        // 2, two matches see 2 and 1 and are answered; the third sees 0 and falls through.
        if (request.Is(injection.pattern) && injection.count-- > 0) return injection.response;
    }
    Response response;
    try {
        response = route();
    } catch (const Response& error) {
        response = error;
    }
    if (tamper) tamper(request, response);
    return response;
}

Response StandIn::Route(const Request& request) {
    // These pages come before the token check, since a client that signs in has no token yet.
    if (request.Is("GET /oauth2/authorize")) return Authorize(request);
    if (request.Is("POST /oauth2/token")) return GrantTokens(request);
    if (request.Is("GET /oauth2/consent")) {
        return {302, {}, {{"Location", request.query["to"].toUtf8()}}};
    }
    // `ExpireAccessToken` leaves the stored token empty, and a header of just "Bearer " would then
    // match without the first test.
    if (tokens_.access.isEmpty() ||
        request.headers["authorization"] != "Bearer " + tokens_.access) {
        return Error(Trouble::unauthorized);
    }
    return ServeApi(request);
}

// OAuth 2

Tokens StandIn::IssueTokens() {
    const QString tail = QString("+%1/%2").arg(secret_mark).arg(++serial_);
    tokens_.access = "access" + tail;
    // A refresh token that is kept falls behind in its serial: "refresh+S3CRET/1" may stand beside
    // "access+S3CRET/3".
    if (rules_.rotates_refresh_token || tokens_.refresh.isEmpty()) {
        tokens_.refresh = "refresh" + tail;
    }
    return tokens_;
}

/// A page that is one large link, so that a click anywhere gives consent.
Response StandIn::Authorize(const Request& request) {
    const QMap<QString, QString>& query = request.query;
    Require(query["response_type"] == "code" && query["client_id"] == app_key, "The client");
    Require(query["state"].size() >= 22, "A state that cannot be guessed");
    // An equality, so a service without PKCE also objects to a client that sends the method.
    Require((query["code_challenge_method"] == "S256") == rules_.pkce, "PKCE where there is any");
    for (const auto& [name, value] : rules_.authorize_fields.asKeyValueRange()) {
        Require(query[name] == value, "The field " + name);
    }

    const QString code = QString("4/%1+%2").arg(secret_mark).arg(++serial_);
    // The whole query is kept, so that `GrantTokens` can hold the redirect and the challenge
    // against what was asked here.
    codes_[code] = query;
    const QString redirect = query["redirect_uri"] + "?code=" + QUrl::toPercentEncoding(code) +
                             "&state=" + query["state"];
    // The code is escaped once for the redirect and again with the whole redirect as the value of
    // `to`. The consent page reads `to` with only the outer layer removed.
    return {200,
            "<a style='position:fixed;inset:0;padding:2em' href=\"/oauth2/consent?to=" +
                QUrl::toPercentEncoding(redirect) + "\">Allow access</a>",
            {{"Content-Type", "text/html"}}};
}

Response StandIn::GrantTokens(const Request& request) {
    Require(request.headers["content-type"].startsWith("application/x-www-form-urlencoded"),
            "A form for the token endpoint");
    Require(!request.headers.contains("authorization"), "No token to the token endpoint");
    const QMap<QString, QString> form = parse_form(request.body);
    // Wrong credentials get an ordinary OAuth refusal and are not noted in `violations`. Without a
    // secret in the rules, the field has to be empty or absent.
    if (form["client_id"] != app_key ||
        form["client_secret"] != (rules_.secret ? app_secret : "")) {
        return oauth_error("invalid_client", "The client credentials are invalid");
    }

    const bool refresh = form["grant_type"] == "refresh_token";
    if (refresh) {
        // After `RevokeTokens` the stored token is empty, and a form without a refresh token would
        // match it.
        if (tokens_.refresh.isEmpty() || form["refresh_token"] != tokens_.refresh) {
            return oauth_error("invalid_grant", "Invalid refresh token");
        }
    } else {
        Require(form["grant_type"] == "authorization_code", "A known grant type");
        Require(codes_.contains(form["code"]), "A code that was issued and is unused");
        // Taking the code out makes it good for one attempt, even if a check below fails.
        const QMap<QString, QString> asked = codes_.take(form["code"]);
        Require(form["redirect_uri"] == asked["redirect_uri"], "The same redirect");
        const QByteArray verifier = form["code_verifier"].toLatin1();
        const QByteArray challenge =
            QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        Require(!rules_.pkce || (verifier.size() >= 43 && asked["code_challenge"] == challenge),
                "The verifier of the challenge");
    }

    IssueTokens();
    QJsonObject granted = {
        {"access_token", tokens_.access}, {"token_type", "Bearer"}, {"expires_in", 3600}};
    // When the refresh token did not change, the reply leaves it out, and the client has to go on
    // using the one it has.
    if (!refresh || rules_.rotates_refresh_token) granted["refresh_token"] = tokens_.refresh;
    return json_response(200, granted);
}

// Signed addresses

QString StandIn::SignedAddress(const QString& path) const {
    // `path` has to start with a slash: "/content/1001" becomes
    // "/S3CRET/content/1001?signature=a%2Bb%2FS3CRET" after the origin.
    return signed_.Origin() + '/' + secret_mark + path + "?signature=a%2Bb%2F" + secret_mark;
}

Response StandIn::RedirectToContent(const Node& file) const {
    return {302, {}, {{"Location", SignedAddress("/content/" + file.id).toUtf8()}}};
}

Response StandIn::ServeSigned(const Request& request) {
    QStringList groups;
    Require(request.Is("GET /\\w+/content/(\\d+)", &groups), "A signed address as it was given");
    return {200, Found(drive.ById(groups[1])).content};
}

// Rules

void StandIn::Require(bool kept, const QString& rule) {
    if (kept) return;
    // Needs a recorded request, so call this only while `Serve` is handling one.
    violations.append(requests.last().method + ' ' + requests.last().path + ": " + rule);
    throw Error(Trouble::bad_request);
}

QJsonObject StandIn::JsonBody(const Request& request) {
    const QJsonDocument json = QJsonDocument::fromJson(request.body);
    Require(request.headers["content-type"].startsWith("application/json") && json.isObject(),
            "A body of JSON");
    return json.object();
}

StandIn::Node& StandIn::Found(Node* node) const {
    // A missing node is no broken rule, so nothing is added to `violations`.
    if (!node) throw Error(Trouble::not_found);
    return *node;
}

StandIn::Node& StandIn::AddNew(const Node& parent, const QString& name, bool folder,
                               const QByteArray& content) {
    Require(parent.folder && !name.isEmpty(), "A name, in a folder");
    // `Child` ignores case and the trash: "A.png" clashes with "a.png", but not with a trashed
    // one.
    if (drive.Child(parent, name)) throw Error(Trouble::name_in_use);
    return drive.Add(parent, name, folder, content);
}

void StandIn::RequireRange(const Request& request, qint64 offset, qint64 total) {
    // With 8 bytes at offset 16 of 24, `end` is 24 and the header has to read "bytes 16-23/24". An
    // empty body fails on `offset < end`.
    const qint64 end = offset + request.body.size();
    const QString range = QString("bytes %1-%2/%3").arg(offset).arg(end - 1).arg(total);
    Require(request.headers["content-range"] == range && offset < end && end <= total, range);
}

StandIn::Page StandIn::PageOf(const QJsonArray& entries, const QString& cursor) {
    const QString prefix = "at+/=";  // Has to be escaped in an address.
    // Five entries take four requests: an empty page, then two, two and one, with the cursor's
    // number going 0, 2, 4. A client that takes an empty page for the end misses them all.
    if (cursor.isEmpty()) return {{}, prefix + '0'};
    Require(cursor.startsWith(prefix), "A cursor as it was given");

    Page page;
    qsizetype next = cursor.mid(prefix.size()).toInt();
    while (next < entries.size() && page.entries.size() < 2) page.entries.append(entries[next++]);
    if (next < entries.size()) page.next = prefix + QString::number(next);
    return page;
}

}  // namespace vexlo::test
