/*
 * Lists, creates, uploads and trashes the items of a OneDrive through Microsoft Graph, on top of
 * the sending and error handling of `TCloudStorage`. A listing follows the pages of a delta query
 * and ends with the items of the root given an empty `ParentId`, which `AddressOf` turns back into
 * the root's address. Small files go up in one request, larger ones in pieces through an upload
 * session that says which byte it expects next.
 */
#include "platform/cloud/CloudOneDrive.h"

#include <QHash>

namespace vexlo {
namespace {

// In bytes: a file of exactly this size still goes up in one request, and one byte more opens an
// upload session.
constexpr qint64 largest_whole_file = 4'000'000;
/// A multiple of 320 KiB, as the service demands.
constexpr qint64 piece_size = 25 * (320 << 10);
/// Left to itself, the service replaces a file of the same name.
constexpr auto on_conflict = "@microsoft.graph.conflictBehavior";

TCloudItem to_item(const QJsonValue& json) {
    // A package, such as a notebook, holds files as a folder does.
    const bool folder = json["folder"].isObject() || json["package"].isObject();
    return {.Id = wire::required_id(json["id"]),
            .ParentId = wire::id_of(json["parentReference"]["id"]),
            .FileName = wire::name_of(json["name"]),
            .ItemType = folder ? TCloudItemType::ciFolder : TCloudItemType::ciFile,
            .Size = json["size"].toInteger(),
            .CreationDate = wire::to_date(json["createdDateTime"]),
            .ModifiedDate = wire::to_date(json["lastModifiedDateTime"])};
}

OAuthDialect dialect() {
    return {.authorize_fields = {{"scope", "Files.ReadWrite offline_access"},
                                 {"response_mode", "query"}},
            .sends_secret = false};
}

}  // namespace

CloudEndpoint TCloudOneDrive::PublicEndpoint() {
    return {.authorize = "https://login.microsoftonline.com/common/oauth2/v2.0/authorize",
            .token = "https://login.microsoftonline.com/common/oauth2/v2.0/token",
            .redirect = "https://login.microsoftonline.com/common/oauth2/nativeclient",
            .api = "https://graph.microsoft.com/v1.0/me/drive"};
}

TCloudOneDrive::TCloudOneDrive(CloudEndpoint endpoint, TokenFile token_file)
    : TCloudStorage("OneDrive", dialect(), std::move(endpoint), std::move(token_file)) {}

// An empty id is the root, so the `ParentId` of a top-level item can be passed in unchanged.
QString TCloudOneDrive::AddressOf(const QString& id) const {
    return endpoint_.api + (id.isEmpty() ? "/root" : "/items/" + wire::escaped(id));
}

HttpRequest TCloudOneDrive::AccountRequest() const {
    return {"GET", endpoint_.api};
}

HttpRequest TCloudOneDrive::ContentRequest(const TCloudItem& item) const {
    return {"GET", AddressOf(item.Id) + "/content"};
}

// The error's code stands in where the service sends no message.
TCloudStorage::Refusal TCloudOneDrive::Explain(const HttpReply& reply) const {
    const QJsonValue error = reply.Json().value("error");
    return {error["message"].toString(error["code"].toString())};
}

QList<TCloudItem> TCloudOneDrive::ListItems() {
    // An item may come several times, and its last mention holds.
    QHash<QString, TCloudItem> found;
    QString root_id;
    PageTrail pages(*this);
    for (QUrl next = AddressOf({}) + "/delta"; !next.isEmpty();) {
        const HttpReply reply = Send({"GET", next});
        // `GetDriveInfo` catches this and starts the listing again from its first page.
        if (reply.status == 410) throw ListingExpired();

        const QJsonObject page = Accepted(reply);
        for (const QJsonValue entry : wire::required_array(page["value"])) {
            const TCloudItem item = to_item(entry);
            // The result is not needed, since a repeated item replaces the earlier one below. The
            // call still counts the item against the limits and marks the page as having brought
            // something new.
            pages.Take(item);
            // The root comes as an entry of its own. Only its id is kept, to recognise its
            // children once all pages are in.
            if (entry["root"].isObject()) {
                root_id = item.Id;
            } else if (entry["deleted"].isObject()) {
                found.remove(item.Id);
            } else {
                found.insert(item.Id, item);
            }
        }
        const QString link = page["@odata.nextLink"].toString();
        pages.Follow(link);
        // The link is the service's to choose and the next request carries the token, so it must
        // have the same origin as the API.
        next = link.isEmpty() ? QUrl() : Named(link, endpoint_.api);
    }
    // Without the root's id no item could be given an empty `ParentId`, and `nest_items`, which
    // starts from there, would find nothing.
    if (root_id.isEmpty()) wire::fail_unexpected_reply();

    for (TCloudItem& item : found) {
        if (item.ParentId == root_id) item.ParentId.clear();
    }
    return found.values();
}

TCloudItem TCloudOneDrive::MakeFolder(const QString& parent_id, const QString& name) {
    return to_item(Call(
        wire::json_request("POST", AddressOf(parent_id) + "/children",
                           {{"name", name}, {"folder", QJsonObject()}, {on_conflict, "fail"}})));
}

void TCloudOneDrive::Trash(const TCloudItem& item) {
    Call({"DELETE", AddressOf(item.Id)});
}

TCloudItem TCloudOneDrive::Store(const QString& parent_id, UploadSource& file) {
    // Addresses a file that does not exist yet by its parent and name: "a.txt" in the root becomes
    // "/root:/a.txt:", to which "/content" or "/createUploadSession" is added.
    const QString path = AddressOf(parent_id) + ":/" + wire::escaped(file.Name()) + ':';
    if (file.Size() <= largest_whole_file) {
        const QUrl url = wire::address(path + "/content", {{on_conflict, "fail"}});
        return to_item(Call(file.Piece("PUT", url, 0, file.Size())));
    }

    const QJsonObject session = Call(wire::json_request(
        "POST", path + "/createUploadSession", {{"item", QJsonObject{{on_conflict, "fail"}}}}));
    // A signed address, which is shown no token: the service names its host.
    const QUrl url = Named(wire::required_text(session["uploadUrl"]));
    // With pieces of 8,192,000 bytes, a file of 20,000,000 starts pieces at 0, 8,192,000 and
    // 16,384,000. The reply with an "id" ends the loop. A resumed piece may leave the offset where
    // it was, but `SendResumable` limits how often that happens in one upload.
    for (qint64 offset = 0;;) {
        HttpRequest request = file.Range(url, offset, piece_size);
        request.needs_token = false;
        // Where a broken connection loses the answer, the session says where to go on. Once the
        // file is whole it is gone, and the loss stands.
        const qint64 next = offset + request.body.size();
        bool resumed = false;
        const QJsonObject answer =
            Accepted(SendResumable(request, [&]() -> std::optional<HttpReply> {
                resumed = true;
                HttpReply state = Send({.method = "GET", .url = url, .needs_token = false});
                // No state makes `SendResumable` raise the lost reply again, and `Created` then
                // looks for the file in a fresh listing.
                if (state.status == 404) return std::nullopt;
                return state;
            }));
        if (answer.contains("id")) return to_item(answer);
        const QJsonArray expected = wire::required_array(answer["nextExpectedRanges"]);
        bool number = false;
        // Takes the start of the first range: "8192000-" and "8192000-9999999" both give 8192000.
        // An empty list gives an empty text, which is no number and is refused below.
        offset = expected.first().toString().section('-', 0, 0).toLongLong(&number);
        // An ordinary reply must ask for exactly the byte after this piece. After a resumption
        // part or all of the piece may be lost, so anything from 0 to `next` will do. The end of
        // the file is never a valid offset, as a whole file is answered with its "id".
        if (!number || offset >= file.Size() ||
            (resumed ? offset < 0 || offset > next : offset != next)) {
            wire::fail_unexpected_reply();
        }
    }
}

}  // namespace vexlo
