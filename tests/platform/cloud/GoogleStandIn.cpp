/*
 * Answers HTTP requests in the manner of Google Drive's API, out of the `drive` that the class has
 * from its base. Nodes are addressed by id, and replies about them hold just the fields that the
 * request names. An upload is opened with a POST, whose reply gives the address for the pieces;
 * the PUTs that follow gather bytes in `sessions_` until the announced size is reached, and then
 * the file is made.
 */
#include <QRegularExpression>

#include "tests/platform/cloud/StandIn.h"

namespace vexlo::test {
namespace {

// 262144 bytes: the unit in which unfinished uploads grow, and in which TakePiece gives bytes
// back.
constexpr qint64 granule = 256 << 10;
constexpr auto folder_type = "application/vnd.google-apps.folder";

class GoogleStandIn : public StandIn {
public:
    GoogleStandIn()
        : StandIn("0AroOt", {.authorize_fields = {{"access_type", "offline"},
                                                  {"scope",
                                                   "https://www.googleapis.com/auth/drive "
                                                   "https://www.googleapis.com/auth/drive.file"}},
                             .pkce = true,
                             .secret = true,
                             .rotates_refresh_token = false}) {}

    CloudEndpoint Endpoint() const override {
        return EndpointAt("/drive/v3", "/upload/drive/v3", "http://127.0.0.1:0/");
    }

    Response Error(Trouble trouble) const override {
        // The code is sent both as the HTTP status and within the body. Throttling and a full
        // drive share 403, so a client has to read `reason` to tell them apart.
        const auto error = [](int code, const char* reason, const char* message) {
            const QJsonArray errors = {QJsonObject{{"reason", reason}, {"message", message}}};
            return json_response(
                code,
                {{"error", QJsonObject{{"code", code}, {"message", message}, {"errors", errors}}}});
        };
        switch (trouble) {
            case Trouble::unauthorized: return error(401, "authError", "Invalid Credentials");
            case Trouble::not_found: return error(404, "notFound", "File not found");
            case Trouble::throttled:
                return error(403, "userRateLimitExceeded", "Rate limit exceeded");
            case Trouble::full: return error(403, "storageQuotaExceeded", "Storage quota exceeded");
            // Also takes `name_in_use`, which has no answer of its own here.
            default: return error(400, "badRequest", "Bad Request");
        }
    }

private:
    Response ServeApi(const Request& request) override {
        QStringList groups;
        if (request.Is("GET /drive/v3/about")) {
            Require(request.query.contains("fields"), "Fields are mandatory");
            return json_response(200, {{"user", QJsonObject()}});
        }
        if (request.Is("GET /drive/v3/files")) return Search(request);
        if (request.Is("POST /drive/v3/files")) {
            const QJsonObject body = JsonBody(request);
            Require(body["mimeType"] == folder_type, "A folder");
            const Node& folder =
                drive.Add(Named(body["parents"][0].toString()), body["name"].toString(), true);
            return json_response(200, Describe(folder, request));
        }
        if (request.Is("(GET|PATCH) /drive/v3/files/(\\w+)", &groups)) {
            Node& node = Named(groups[2]);
            if (request.query["alt"] == "media") return {200, node.content};
            // Only `trashed` is read from the body, and a body that lacks it counts as false.
            if (groups[1] == "PATCH") node.trashed = JsonBody(request)["trashed"].toBool();
            return json_response(200, Describe(node, request));
        }
        Require(request.query["uploadType"] == "resumable", "A known route");
        if (request.Is("POST /upload/drive/v3/files")) return OpenSession(request);
        Require(request.Is("PUT /upload/drive/v3/files"), "A known route");
        // OpenSession writes the id as the mark, a hyphen and the index, so what follows the first
        // hyphen is the index. The mark itself must hold no hyphen, or the number would not parse.
        return TakePiece(request, sessions_[request.query["upload_id"].section('-', 1).toInt()]);
    }

    // "root" is an alias that works wherever an id does, beside the root's own id.
    Node& Named(const QString& id) { return id == "root" ? drive.Root() : Found(drive.ById(id)); }

    /// Only the fields that are asked for.
    static QJsonObject Describe(const Node& node, const Request& request) {
        QJsonObject all = {{"id", node.id},
                           {"name", node.name},
                           {"mimeType", node.folder ? folder_type : "application/octet-stream"},
                           {"createdTime", "2024-03-01T10:00:00.000Z"},
                           {"modifiedTime", "2024-04-02T11:30:00.000Z"}};
        if (node.parent) all["parents"] = QJsonArray{node.parent->id};
        // Sent as a string, as Drive does with 64-bit numbers; a folder has no size.
        if (!node.folder) all["size"] = QString::number(node.content.size());

        QJsonObject item;
        const QString fields = request.query.value("fields", "id,name,mimeType");
        // Splitting at anything but word characters flattens nested fields:
        // "nextPageToken,files(id,name)" gives "nextPageToken", "files", "id", "name" and an empty
        // piece, of which `all` knows "id" and "name".
        for (const QString& field : fields.split(QRegularExpression("\\W"))) {
            if (all.contains(field)) item[field] = all[field];
        }
        return item;
    }

    Response Search(const Request& request) {
        // Takes two forms: "trashed=false" alone, for the whole drive, or that preceded by an
        // exact name and a parent. Within the name, a quote or backslash has to be escaped.
        static const QRegularExpression grammar(
            R"(^(?:name='((?:[^'\\]|\\['\\])*)' and '(\w+)' in parents and )?trashed=false$)");
        const auto search = grammar.match(request.query["q"]);
        Require(search.hasMatch(), "A well-formed search");
        // Asks whether the group took part, not whether it is empty, so a search for name='' is
        // still a search by name.
        const bool all = !search.hasCaptured(1);
        // Undoes the escapes: O\'Brien becomes O'Brien.
        const QString name = search.captured(1).replace(QRegularExpression(R"(\\(.))"), "\\1");

        QJsonArray files;
        // An entry without parents, in the full listing only: a client must cope with items that
        // lie outside its tree.
        if (all) files.append(QJsonObject{{"id", "1"}, {"name", "Shared by someone else"}});
        for (const Node* node : drive.Live()) {
            // Parents are compared by address, so "root" and the root's id find the same children.
            if (all || (node->name == name && node->parent == &Named(search.captured(2)))) {
                files.append(Describe(*node, request));
            }
        }
        const Page page = PageOf(files, request.query["pageToken"]);
        QJsonObject result = {{"files", page.entries}};
        // The token too has to be asked for. A client that leaves it out of `fields` gets the
        // first page with no sign of more.
        if (!page.next.isEmpty() && request.query["fields"].contains("nextPageToken")) {
            result["nextPageToken"] = page.next;
        }
        return json_response(200, result);
    }

    Response OpenSession(const Request& request) {
        const QJsonObject body = JsonBody(request);
        sessions_.append({&Named(body["parents"][0].toString()), body["name"].toString(),
                          request.headers["x-upload-content-length"].toLongLong()});
        // `fields` is carried over into the address, because the reply to the last piece is
        // described by the query of that PUT.
        const QString address =
            Origin() + request.path + "?uploadType=resumable&upload_id=" + secret_mark + '-' +
            QString::number(sessions_.size() - 1) + "&fields=" + request.query["fields"];
        return {200, {}, {{"Location", address.toUtf8()}}};
    }

    Response TakePiece(const Request& request, Session& session) {
        if (request.headers["content-range"] != "bytes */" + QByteArray::number(session.size)) {
            RequireRange(request, session.content.size(), session.size);
            session.content += request.body;
        }
        if (session.content.size() == session.size) {
            // Asking again after the end returns the same file instead of making a second one.
            if (!session.made) {
                session.made = &drive.Add(*session.parent, session.name, false, session.content);
            }
            return json_response(200, Describe(*session.made, request));
        }
        Require(request.body.size() % granule == 0, "A multiple of 256 KiB");
        // The service is free to keep less than it was sent.
        if (request.body.size() > granule) session.content.chop(granule);
        // With nothing held there is no last byte to name, so the range is left out.
        if (session.content.isEmpty()) return {308};
        return {308, {}, {{"Range", "bytes=0-" + QByteArray::number(session.content.size() - 1)}}};
    }
};

}  // namespace

std::unique_ptr<StandIn> google_stand_in() {
    return std::make_unique<GoogleStandIn>();
}

}  // namespace vexlo::test
