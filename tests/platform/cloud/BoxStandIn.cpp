/*
 * Plays the part of the Box service for client tests, answering requests from the drive that its
 * base class holds. One router matches method and path and passes the larger jobs to helpers,
 * which look up nodes by id, check with Require what a client has to send, and answer in JSON.
 * Large files go through a session: opening it sets parent, name and size, each part is appended
 * to its content, and the commit checks the whole before the file joins the drive. A common set of
 * troubles is translated into the service's own statuses and codes.
 */
#include <QJsonDocument>

#include "tests/platform/cloud/StandIn.h"

namespace vexlo::test {
namespace {

// 8 MiB, or 8,388,608 bytes. Clients are told this size when a session opens, and the same
// constant later divides the received content, so the two cannot drift apart.
constexpr qint64 part_size = 8 << 20;

// Gives the raw 20 bytes. Callers encode them, as the part lists and the form upload use hex while
// the Digest header uses Base64.
QByteArray sha1(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

class BoxStandIn : public StandIn {
public:
    BoxStandIn()
        : StandIn("0", {.authorize_fields = {{"scope", "root_readwrite"}},
                        .pkce = false,
                        .secret = true,
                        .rotates_refresh_token = true}) {}

    // The first two paths are the prefixes that ServeApi matches, /2.0 for plain calls and
    // /api/2.0 for uploads, so a change here needs the same change in its routes.
    CloudEndpoint Endpoint() const override {
        return EndpointAt("/2.0", "/api/2.0", Origin() + "/caught");
    }

    Response Error(Trouble trouble) const override {
        const auto error = [](int status, const char* code, const char* message) {
            return json_response(
                status,
                {{"type", "error"}, {"status", status}, {"code", code}, {"message", message}});
        };
        switch (trouble) {
            case Trouble::bad_request: return error(400, "bad_request", "Bad Request");
            case Trouble::unauthorized:
                // This reply has no JSON body. The reason stands in the header alone, so a client
                // has to cope with an empty body.
                return {401, {}, {{"WWW-Authenticate", "Bearer error=\"invalid_token\""}}};
            case Trouble::not_found: return error(404, "not_found", "Not Found");
            case Trouble::name_in_use:
                return error(409, "item_name_in_use", "Item with the same name already exists");
            case Trouble::full:
                return error(403, "storage_limit_exceeded", "Account storage limit reached");
            // Leaves the switch instead of returning, because this reply needs a header on top of
            // the usual body.
            case Trouble::throttled: break;
        }
        Response response = error(429, "rate_limit_exceeded", "Request rate limit exceeded");
        // Zero seconds lets a client that obeys the header try again at once.
        response.headers["Retry-After"] = "0";
        return response;
    }

private:
    Response ServeApi(const Request& request) override {
        QStringList groups;
        if (request.Is("GET /2.0/users/me"))
            return json_response(200, {{"type", "user"}, {"id", "7"}});
        if (request.Is("GET /2.0/folders/(\\d+)/items", &groups)) {
            return List(request, Found(drive.ById(groups[1])));
        }
        if (request.Is("GET /2.0/files/(\\d+)/content", &groups)) {
            return RedirectToContent(Found(drive.ById(groups[1])));
        }
        if (request.Is("(GET|DELETE) /2.0/(file|folder)s/(\\d+)", &groups)) {
            Node& node = Found(drive.ById(groups[3]));
            // The id alone would find the node, but a file asked for under /folders, or a folder
            // under /files, does not pass.
            Require(node.folder == (groups[2] == "folder"), "The route of the item's kind");
            if (groups[1] == "GET") return json_response(200, Describe(node));
            // A folder needs the flag whether or not it has children; a file does not.
            Require(!node.folder || request.query["recursive"] == "true", "folder_not_empty");
            // Marks this node alone and erases nothing; nodes inside a folder keep their own flag.
            node.trashed = true;
            return {204};
        }
        if (request.Is("POST /2.0/folders")) {
            const QJsonObject body = JsonBody(request);
            const Node& parent = Found(drive.ById(body["parent"]["id"].toString()));
            return json_response(201, Describe(AddNew(parent, body["name"].toString(), true)));
        }
        if (request.Is("POST /api/2.0/files/content")) return Upload(request);
        if (request.Is("POST /api/2.0/files/upload_sessions")) return OpenSession(request);
        // The number in the path is the session's index in `sessions_`, as OpenSession handed it
        // out.
        if (request.Is("PUT /sessions/(\\d+)", &groups))
            return TakePart(request, groups[1].toInt());
        if (request.Is("POST /sessions/(\\d+)/commit", &groups)) {
            return Commit(request, groups[1].toInt());
        }
        // The last route is required rather than tried, so a request that matched nothing above
        // fails this check.
        Require(request.Is("GET /sessions/(\\d+)/parts", &groups), "A known route");
        const QJsonArray parts = DescribeParts(sessions_[groups[1].toInt()]);
        return json_response(200, {{"entries", parts}, {"total_count", parts.size()}});
    }

    // The times carry an offset of -08:00, so a client has to convert them: 02:00 here is 10:00
    // UTC.
    static QJsonObject Describe(const Node& node) {
        return {{"type", node.folder ? "folder" : "file"},
                {"id", node.id},
                {"name", node.name},
                {"size", node.content.size()},
                {"created_at", "2024-03-01T02:00:00-08:00"},
                {"modified_at", "2024-04-02T03:30:00-08:00"}};
    }

    // An upload is answered with a list of one entry, whereas a new folder comes back as a bare
    // object.
    static Response Stored(const Node& file) {
        return json_response(201, {{"total_count", 1}, {"entries", QJsonArray{Describe(file)}}});
    }

    // Everything follows from the offset and the content, so a part described on arrival and again
    // at the commit gives equal JSON. The id is the offset in hex: the second part starts at
    // 8,388,608 and is "800000". `mid` stops at the end of the content, so the last part may be
    // shorter.
    static QJsonObject DescribePart(const Session& session, qint64 offset) {
        const QByteArray bytes = session.content.mid(offset, part_size);
        return {{"part_id", QString::number(offset, 16)},
                {"offset", offset},
                {"size", bytes.size()},
                {"sha1", QString(sha1(bytes).toHex())}};
    }

    static QJsonArray DescribeParts(const Session& session) {
        QJsonArray parts;
        for (qint64 offset = 0; offset < session.content.size(); offset += part_size) {
            parts.append(DescribePart(session, offset));
        }
        return parts;
    }

    Response List(const Request& request, const Node& folder) {
        Require(request.query["usemarker"] == "true", "Paging by marker");
        const QStringList fields = ("type,id,name," + request.query["fields"]).split(',');
        // An entry that is neither file nor folder leads the list, even for an empty folder, so a
        // client must cope with other kinds.
        QJsonArray entries = {QJsonObject{{"type", "web_link"}, {"id", "5"}, {"name", "A link"}}};
        for (const Node* node : drive.Live()) {
            // Compares addresses, so `folder` has to be the drive's own node and not a copy.
            if (node->parent != &folder) continue;
            QJsonObject entry;
            for (const QString& field : fields) entry[field] = Describe(*node).value(field);
            entries.append(entry);
        }
        const Page page = PageOf(entries, request.query["marker"]);
        // When no page follows, the marker is sent as null and not as an empty string.
        return json_response(200,
                             {{"entries", page.entries},
                              {"next_marker", page.next.isEmpty() ? QJsonValue() : page.next}});
    }

    Response Upload(const Request& request) {
        const QByteArray type = "multipart/form-data; boundary=";
        Require(request.headers["content-type"].startsWith(type), "A form");
        const QByteArray delimiter = "\r\n--" + request.headers["content-type"].mid(type.size());
        // The line break in front gives the first boundary the same form as the later ones, so
        // `at` starts on a delimiter, just as it does after each part.
        const QByteArray form = "\r\n" + request.body;
        qsizetype at = 0;
        const auto next_part = [&](const QByteArray& disposition) {
            // The 4 bytes are the blank line after the part's headers, so the headers lie between
            // `at` and `start`, and the content begins at `start`.
            const qsizetype start = form.indexOf("\r\n\r\n", at) + 4;
            Require(form.mid(at, start - at).contains(disposition), disposition);
            at = form.indexOf(delimiter, start);
            return form.mid(start, at - start);
        };
        const QJsonDocument attributes = QJsonDocument::fromJson(next_part("name=\"attributes\""));
        // Each call moves `at` to the next delimiter, so the attributes have to come before the
        // file.
        const QByteArray content = next_part("name=\"file\"; filename=");
        Require(form.mid(at).startsWith(delimiter + "--"), "The end of the form");
        Require(content.size() <= 50'000'000, "At most 50 MB");
        // Despite its name, this header carries a SHA-1, in hex.
        Require(request.headers["content-md5"] == sha1(content).toHex(), "The SHA-1 of the file");

        const Node& parent = Found(drive.ById(attributes["parent"]["id"].toString()));
        return Stored(AddNew(parent, attributes["name"].toString(), false, content));
    }

    Response OpenSession(const Request& request) {
        const QJsonObject body = JsonBody(request);
        // Keeps a pointer to the parent, so that node must stay at its address until the commit.
        const Session session = {&Found(drive.ById(body["folder_id"].toString())),
                                 body["file_name"].toString(), body["file_size"].toInteger()};
        // Sessions begin at 20,000,000 bytes and the form upload ends at 50,000,000, so in between
        // a client may use either.
        Require(session.size >= 20'000'000, "file_size_too_small");
        if (drive.Child(*session.parent, session.name)) return Error(Trouble::name_in_use);

        // The index that the session is about to get. Sessions are appended and not removed, even
        // after a commit, so earlier ids keep their meaning.
        const QString id = QString::number(sessions_.size());
        const QString address = Origin() + "/sessions/" + id;
        sessions_.append(session);
        // The number of parts is rounded up: 20,000,000 bytes make two full parts and one of
        // 3,222,784, so 3.
        return json_response(
            201, {{"id", id},
                  {"part_size", part_size},
                  {"total_parts", (session.size + part_size - 1) / part_size},
                  {"num_parts_processed", 0},
                  {"session_endpoints", QJsonObject{{"upload_part", address},
                                                    {"commit", address + "/commit"},
                                                    {"list_parts", address + "/parts"}}}});
    }

    Response TakePart(const Request& request, int id) {
        Session& session = sessions_[id];
        // The next offset is what has arrived so far, so parts are taken strictly in order, and a
        // repeated or skipped one does not match the expected range.
        const qint64 offset = session.content.size();
        RequireRange(request, offset, session.size);
        Require(request.body.size() == std::min(part_size, session.size - offset), "A full part");
        Require(request.headers["digest"] == "sha=" + sha1(request.body).toBase64(), "Its digest");
        session.content += request.body;
        // Comes after the append, because the description reads the part's bytes back from the
        // session.
        return json_response(200, {{"part", DescribePart(session, offset)}});
    }

    Response Commit(const Request& request, int id) {
        const Session& session = sessions_[id];
        Require(session.content.size() == session.size, "The whole file");
        // Compares the client's list with one computed anew, field by field, so a client has to
        // send back the descriptions it was given.
        Require(JsonBody(request)["parts"] == DescribeParts(session), "Every part, in order");
        Require(request.headers["digest"] == "sha=" + sha1(session.content).toBase64(),
                "The digest of the file");
        return Stored(AddNew(*session.parent, session.name, false, session.content));
    }
};

}  // namespace

// The class is local to its namespace, so this function is how tests obtain it, through the base
// type.
std::unique_ptr<StandIn> box_stand_in() {
    return std::make_unique<BoxStandIn>();
}

}  // namespace vexlo::test
