/*
 * Answers HTTP requests in the manner of OneDrive in Microsoft Graph, out of the `drive` that the
 * class has from its base. ServeApi splits an address into an item, a child's name and an action,
 * and works on the node it finds. Long uploads are opened there but continue at a signed address,
 * so their pieces reach ServeSigned, which gathers them in `sessions_` and makes the file with the
 * last one. Changes are told in pages, with repeats and a deletion that a client has to take in
 * order.
 */
#include "tests/platform/cloud/StandIn.h"

namespace vexlo::test {
namespace {

constexpr auto base = "/v1.0/me/drive";
// The same key is looked up in the query for a plain upload and in the JSON body for folders and
// upload sessions.
constexpr auto on_conflict = "@microsoft.graph.conflictBehavior";

class OneDriveStandIn : public StandIn {
public:
    OneDriveStandIn()
        : StandIn("D15C!101", {.authorize_fields = {{"scope", "Files.ReadWrite offline_access"}},
                               .pkce = true,
                               .secret = false,
                               .rotates_refresh_token = true}) {}

    CloudEndpoint Endpoint() const override {
        return EndpointAt(base, base, Origin() + "/oauth2/nativeclient");
    }

    Response Error(Trouble trouble) const override {
        const auto error = [](int status, const char* code, const char* message) {
            return json_response(status,
                                 {{"error", QJsonObject{{"code", code}, {"message", message}}}});
        };
        switch (trouble) {
            case Trouble::bad_request: return error(400, "invalidRequest", "Invalid request");
            case Trouble::unauthorized:
                return error(401, "unauthenticated", "The token has expired");
            case Trouble::not_found: return error(404, "itemNotFound", "Item not found");
            case Trouble::name_in_use:
                return error(409, "nameAlreadyExists", "Name already exists");
            case Trouble::full: return error(507, "quotaLimitReached", "Insufficient space");
            // Leaves the switch for the answer below, which adds a header; zero seconds lets a
            // client retry at once.
            case Trouble::throttled: break;
        }
        Response response = error(503, "serviceNotAvailable", "Try again later");
        response.headers["Retry-After"] = "0";
        return response;
    }

private:
    Response ServeApi(const Request& request) override {
        if (request.Is(QString("GET ") + base)) return json_response(200, {{"id", "D15C"}});

        QStringList groups;
        // "PUT /v1.0/me/drive/items/7:/a.txt:/content" gives "7", "a.txt" and "/content"; "GET
        // /v1.0/me/drive/root/delta" gives two empty groups and "/delta". The last group matches
        // even when empty, so the list reaches index 3.
        Require(request.Is(QString("\\w+ ") + base + "/(?:root|items/([^/:]+))(?::/([^/:]+):)?(.*)",
                           &groups),
                "A known route");
        // For calls that name a child between colons, this is the parent in which it is to be
        // made.
        Node& node = groups[1].isEmpty() ? drive.Root() : Found(drive.ById(groups[1]));
        const QString& name = groups[2];
        const QString call = request.method + ' ' + groups[3];

        if (call == "GET /delta") return Delta(request);
        if (call == "GET /content") return RedirectToContent(node);
        // The trailing space belongs there: an address that ends with the item leaves an empty
        // action.
        if (call == "DELETE ") {
            node.trashed = true;
            return {204};
        }
        if (call == "POST /children") {
            const QJsonObject body = JsonBody(request);
            // Graph tells a new folder by its `folder` object, and "fail" has to be asked for, so
            // that a taken name is neither replaced nor changed.
            Require(body["folder"].isObject() && body[on_conflict] == "fail", "A new folder");
            return json_response(201, Describe(AddNew(node, body["name"].toString(), true)));
        }
        if (call == "PUT /content") {
            Require(request.query[on_conflict] == "fail", "No replacing");
            return json_response(201, Describe(AddNew(node, name, false, request.body)));
        }
        Require(call == "POST /createUploadSession", "A known route");
        Require(JsonBody(request).value("item")[on_conflict] == "fail", "No replacing");
        // The size isn't known yet; the first piece brings it. The session holds the parent's
        // address, so the node must stay in place until the upload ends.
        sessions_.append({&node, name});
        return json_response(
            200, {{"uploadUrl", SignedAddress("/upload/" + QString::number(sessions_.size() - 1))},
                  {"expirationDateTime", "2099-01-01T00:00:00Z"}});
    }

    Response ServeSigned(const Request& request) override {
        QStringList groups;
        if (request.Is("GET /\\w+/upload/(\\d+)", &groups)) {
            const Session& session = sessions_[groups[1].toInt()];
            // A finished session is gone for the client, though its entry stays so that the
            // indexes of others hold.
            if (session.made) return Error(Trouble::not_found);
            const QString next = QString("%1-").arg(session.content.size());
            return json_response(200, {{"nextExpectedRanges", QJsonArray{next}}});
        }
        // Addresses that are not upload sessions, such as those for content, are left to the base
        // class.
        if (!request.Is("PUT /\\w+/upload/(\\d+)", &groups)) return StandIn::ServeSigned(request);

        Session& session = sessions_[groups[1].toInt()];
        if (session.content.isEmpty()) {
            // The total comes from the first piece: "bytes 0-327679/500000" gives 500000. Later
            // pieces are held to that number by the check below.
            session.size = request.headers["content-range"].split('/').last().toLongLong();
        }
        RequireRange(request, session.content.size(), session.size);
        Require(request.body.size() < 60 << 20, "Under 60 MiB");
        session.content += request.body;
        // The file is made only now, so a name that was taken during the upload comes to light
        // with the last piece.
        if (session.content.size() == session.size) {
            session.made = &AddNew(*session.parent, session.name, false, session.content);
            return json_response(201, Describe(*session.made));
        }
        // Stands after the end of the upload, because the last piece may have any length. Of
        // 500000 bytes, a first piece of 327680 passes and is answered with "327680-", an open
        // range from the next byte wanted.
        Require(request.body.size() % 327'680 == 0, "A multiple of 320 KiB");
        const QString next = QString("%1-").arg(session.content.size());
        return json_response(202, {{"nextExpectedRanges", QJsonArray{next}}});
    }

    static QJsonObject Describe(const Node& node) {
        QJsonObject item = {{"id", node.id},
                            {"name", node.name},
                            {"size", node.content.size()},
                            {node.folder ? "folder" : "file", QJsonObject()},
                            {"createdDateTime", "2024-03-01T10:00:00Z"},
                            {"lastModifiedDateTime", "2024-04-02T11:30:00.0000000Z"}};
        // The root has no parent to refer to and carries a `root` object instead, by which a
        // client can recognise it.
        if (node.parent) {
            item["parentReference"] = QJsonObject{{"id", node.parent->id}};
        } else {
            item["root"] = QJsonObject();
        }
        return item;
    }

    /// Tells of everything twice, first under an old name, and of a file that is then deleted.
    Response Delta(const Request& request) {
        // The id "9" comes back as deleted at the end. It must differ from the ids in the drive,
        // or a real item would be taken for deleted.
        QJsonArray changes = {Describe(drive.Root()), Describe({"9", &drive.Root(), "gone"})};
        for (const Node* node : drive.Live()) {
            // The same id comes with its true name right after, so a client has to let the later
            // entry win.
            changes.append(Describe({node->id, node->parent, "old name"}));
            changes.append(Describe(*node));
        }
        changes.append(QJsonObject{{"id", "9"}, {"deleted", QJsonObject()}});

        const Page page = PageOf(changes, request.query["token"]);
        // On the last page `next` is empty, so the delta link ends in "?token=". Following it
        // passes PageOf the same empty token as a first request, which has none.
        const QString link =
            Origin() + request.path + "?token=" + QUrl::toPercentEncoding(page.next);
        return json_response(
            200, {{"value", page.entries},
                  {page.next.isEmpty() ? "@odata.deltaLink" : "@odata.nextLink", link}});
    }
};

}  // namespace

// The class is local to its file, so callers get it as a StandIn.
std::unique_ptr<StandIn> onedrive_stand_in() {
    return std::make_unique<OneDriveStandIn>();
}

}  // namespace vexlo::test
