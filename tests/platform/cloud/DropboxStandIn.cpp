/*
 * Answers HTTP requests in the manner of Dropbox's API, out of the `drive` that the class has from
 * its base. Calls under /2 carry their arguments as a JSON body, while calls under /content/2
 * carry them in a header and keep the body for raw bytes. Both kinds find and make nodes through
 * the same helpers, and Describe shapes the metadata that goes back. A long upload goes through
 * start, any number of appends and finish, in that order; its bytes wait in `sessions_` and become
 * a file at finish.
 */
#include <QJsonDocument>
#include <algorithm>

#include "tests/platform/cloud/StandIn.h"

namespace vexlo::test {
namespace {

// Hashes the digests of 4 MiB blocks rather than the bytes themselves. A body of 5 MiB gives a
// block of 4 MiB and one of 1 MiB, so two raw digests of 32 bytes are joined and those 64 bytes
// are hashed again. An empty body adds no digest, which leaves the hash of nothing.
QString content_hash(const QByteArray& bytes) {
    QByteArray digests;
    for (qsizetype at = 0; at < bytes.size(); at += 4 << 20) {
        digests += QCryptographicHash::hash(bytes.mid(at, 4 << 20), QCryptographicHash::Sha256);
    }
    return QCryptographicHash::hash(digests, QCryptographicHash::Sha256).toHex();
}

class DropboxStandIn : public StandIn {
public:
    DropboxStandIn()
        : StandIn("root", {.authorize_fields = {{"token_access_type", "offline"}},
                           .pkce = true,
                           .secret = false,
                           .rotates_refresh_token = false}) {}

    CloudEndpoint Endpoint() const override {
        return EndpointAt("/2", "/content/2", "http://localhost:0/");
    }

    Response Error(Trouble trouble) const override {
        // The tag is the first part of the summary: "path/not_found" is sent as
        // "path/not_found/.." with the tag "path".
        const auto error = [](int status, const QString& summary) {
            return json_response(status,
                                 {{"error_summary", summary + "/.."},
                                  {"error", QJsonObject{{".tag", summary.section('/', 0, 0)}}}});
        };
        switch (trouble) {
            // Plain text, unlike the other errors: a client can't count on JSON here.
            case Trouble::bad_request: return {400, "Error in call to API function"};
            case Trouble::unauthorized: return error(401, "expired_access_token");
            case Trouble::not_found: return error(409, "path/not_found");
            case Trouble::name_in_use: return error(409, "path/conflict/file");
            case Trouble::full: return error(409, "path/insufficient_space");
            // Leaves the switch for the answer below, which needs a header besides its body.
            case Trouble::throttled: break;
        }
        Response response = error(429, "too_many_requests");
        response.headers["Retry-After"] = "0.01";
        return response;
    }

private:
    Response ServeApi(const Request& request) override {
        QStringList groups;
        if (request.Is("POST /2/users/get_current_account")) {
            Require(request.body.isEmpty() && !request.headers.contains("content-type"), "No body");
            return json_response(200, {{"account_id", "dbid:7"}});
        }
        // The group takes slashes too, so "list_folder/continue" arrives as one route.
        if (request.Is("POST /2/files/(.+)", &groups))
            return ServeRpc(groups[1], JsonBody(request));
        Require(request.Is("POST /content/2/files/(.+)", &groups), "A known route");

        const QByteArray header = request.headers["dropbox-api-arg"];
        // Compared as uchar, because a signed char above 0x7F would be negative and pass. Names
        // beyond ASCII have to come as JSON escapes.
        Require(std::ranges::all_of(header, [](uchar byte) { return byte < 0x7F; }), "ASCII");
        const QJsonObject arguments = QJsonDocument::fromJson(header).object();
        if (groups[1] == "download") {
            const Node& file = Named(arguments["path"]);
            const QJsonObject result = {{"id", "id:" + file.id}, {"size", file.content.size()}};
            // The body is the file itself, so the metadata travels in a header. json_response
            // writes compact JSON, which stays on one line as a header must.
            return {200, file.content, {{"Dropbox-API-Result", json_response(200, result).body}}};
        }
        Require(request.headers["content-type"] == "application/octet-stream", "Raw bytes");
        Require(arguments["content_hash"] == content_hash(request.body), "The content hash");
        return ServeUpload(groups[1], arguments, request.body);
    }

    Response ServeRpc(const QString& route, const QJsonObject& arguments) {
        if (route == "list_folder") {
            Require(arguments["path"] == "" && arguments["recursive"].toBool(), "The whole tree");
            return List({});
        }
        // A request without a cursor becomes "none", so that it differs from the empty cursor with
        // which list_folder begins.
        if (route == "list_folder/continue") return List(arguments["cursor"].toString("none"));
        if (route == "create_folder_v2") {
            return json_response(200, {{"metadata", Describe(Create(arguments, true, {}), false)}});
        }
        // The routes from here on name one existing node, which is looked up before the route
        // itself is checked.
        Node& node = Named(arguments["path"]);
        QJsonObject result = {{"metadata", Describe(node, true)}};
        if (route == "delete_v2") {
            node.trashed = true;
        } else {
            Require(route == "get_temporary_link", "A known route");
            result["link"] = SignedAddress("/content/" + node.id);
        }
        return json_response(200, result);
    }

    Response ServeUpload(const QString& route, const QJsonObject& arguments,
                         const QByteArray& bytes) {
        if (route == "upload") return Commit(arguments, bytes);
        if (route == "upload_session/start") {
            sessions_.append({.content = bytes});
            // The index in `sessions_` is the id, so the first session is "0". Sessions must not
            // be removed, or later ids would shift.
            return json_response(200, {{"session_id", QString::number(sessions_.size() - 1)}});
        }
        QByteArray& content =
            sessions_[arguments["cursor"]["session_id"].toString().toInt()].content;
        // Checked before anything is appended, so a piece that is sent twice is not stored twice.
        // With 8 bytes held, an offset of 4 changes nothing and is told that 8 is correct.
        if (arguments["cursor"]["offset"].toInteger() != content.size()) {
            return json_response(409, {{"error_summary", "incorrect_offset/.."},
                                       {"error", QJsonObject{{".tag", "incorrect_offset"},
                                                             {"correct_offset", content.size()}}}});
        }
        content += bytes;
        if (route == "upload_session/append_v2") return {200, "null"};
        Require(route == "upload_session/finish", "A known route");
        // Finish may bring the last bytes itself; they were appended above. Its `commit` has the
        // same shape as the arguments of a plain upload, so both end in Commit.
        return Commit(arguments["commit"].toObject(), content);
    }

    Response Commit(const QJsonObject& commit, const QByteArray& content) {
        Require(commit["mode"] == "add" && commit["strict_conflict"].toBool(), "No replacing");
        return json_response(200, Describe(Create(commit, false, content), false));
    }

    Node& Named(const QJsonValue& path) {
        Require(path.toString().startsWith('/'), "malformed_path");
        return Found(drive.ByPath(path.toString()));
    }

    Node& Create(const QJsonObject& arguments, bool folder, const QByteArray& content) {
        const QString path = arguments["path"].toString();
        Require(path.startsWith('/') && !arguments["autorename"].toBool(), "One exact path");
        // The path is split at its last slash: "/a/b.txt" gives the parent "/a" and the name
        // "b.txt". For "/b.txt" the parent is the empty path, which ByPath has to take as the
        // root.
        const Node& parent = Found(drive.ByPath(path.section('/', 0, -2)));
        return AddNew(parent, path.section('/', -1), folder, content);
    }

    /// Only a result that may be of either kind is tagged.
    static QJsonObject Describe(const Node& node, bool tagged) {
        QJsonObject item = {{"id", "id:" + node.id},
                            {"name", node.name},
                            {"path_lower", '/' + node.Path().toLower()},
                            {"path_display", '/' + node.Path()}};
        if (tagged) item[".tag"] = node.folder ? "folder" : "file";
        if (!node.folder) {
            item["size"] = node.content.size();
            item["server_modified"] = "2024-04-02T11:30:00Z";
        }
        return item;
    }

    Response List(const QString& cursor) {
        // "/gone" is told of first as a file and last as deleted, so a client has to apply the
        // entries in order, across pages too, to end without it.
        QJsonArray entries = {QJsonObject{{".tag", "file"}, {"path_lower", "/gone"}}};
        for (const Node* node : drive.Live()) entries.append(Describe(*node, true));
        entries.append(QJsonObject{{".tag", "deleted"}, {"path_lower", "/gone"}});
        // The whole list is built anew for each call, and the cursor picks the part to send.
        const Page page = PageOf(entries, cursor);
        return json_response(200, {{"entries", page.entries},
                                   {"cursor", page.next.isEmpty() ? "end" : page.next},
                                   {"has_more", !page.next.isEmpty()}});
    }
};

}  // namespace

std::unique_ptr<StandIn> dropbox_stand_in() {
    return std::make_unique<DropboxStandIn>();
}

}  // namespace vexlo::test
