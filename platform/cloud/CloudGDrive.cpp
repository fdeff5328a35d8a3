#include "platform/cloud/CloudGDrive.h"

#include "platform/conversions.h"

namespace vexlo {
namespace {

/// The service takes pieces in multiples of this, and keeps at least that much of each.
constexpr qint64 granule = 256 << 10;
constexpr qint64 piece_size = 32 * granule;
constexpr int resume_incomplete = 308;
constexpr auto folder_type = "application/vnd.google-apps.folder";
constexpr auto item_fields = "id,name,mimeType,size,createdTime,modifiedTime,parents";

QString folder_id(const QString& id) {
    return id.isEmpty() ? "root" : id;
}

QJsonObject placement(const QString& parent_id, const QString& name) {
    return {{"name", name}, {"parents", QJsonArray{folder_id(parent_id)}}};
}

TCloudItem to_item(const QJsonValue& json) {
    const bool folder = json["mimeType"] == folder_type;
    return {.Id = wire::required_id(json["id"]),
            .ParentId = wire::id_of(json["parents"][0]),
            .FileName = wire::name_of(json["name"]),
            .ItemType = folder ? TCloudItemType::ciFolder : TCloudItemType::ciFile,
            .Size = json["size"].toString().toLongLong(),
            .CreationDate = wire::to_date(json["createdTime"]),
            .ModifiedDate = wire::to_date(json["modifiedTime"])};
}

/// A text inside a search.
QString quoted(QString text) {
    return '\'' + text.replace('\\', "\\\\").replace('\'', "\\'") + '\'';
}

/// How many bytes a "308" says have arrived: "Range: bytes=0-<last>", or none without it.
qint64 bytes_received(const HttpReply& reply) {
    if (!reply.headers.contains("range")) return 0;
    const QByteArray& range = reply.headers["range"];
    bool number = false;
    const qint64 last = range.startsWith("bytes=0-") ? range.sliced(8).toLongLong(&number) : -1;
    if (!number || last < 0) wire::fail_unexpected_reply();
    return last + 1;
}

OAuthDialect dialect() {
    return {.authorize_fields = {{"scope",
                                  "https://www.googleapis.com/auth/drive "
                                  "https://www.googleapis.com/auth/drive.file"},
                                 {"access_type", "offline"},
                                 {"prompt", "consent"}},
            .listens = true};
}

}  // namespace

CloudEndpoint TCloudGDrive::PublicEndpoint() {
    return {.authorize = "https://accounts.google.com/o/oauth2/v2/auth",
            .token = "https://oauth2.googleapis.com/token",
            .redirect = "http://127.0.0.1:8889/",
            .api = "https://www.googleapis.com/drive/v3",
            .content = "https://www.googleapis.com/upload/drive/v3"};
}

TCloudGDrive::TCloudGDrive(CloudEndpoint endpoint, TokenFile token_file)
    : TCloudStorage("Google Drive", dialect(), std::move(endpoint), std::move(token_file)) {}

QString TCloudGDrive::AddressOf(const TCloudItem& item) const {
    return endpoint_.api + "/files/" + wire::escaped(item.Id);
}

HttpRequest TCloudGDrive::AccountRequest() const {
    return {"GET", endpoint_.api + "/about?fields=user"};
}

HttpRequest TCloudGDrive::ContentRequest(const TCloudItem& item) const {
    return {"GET", AddressOf(item) + "?alt=media"};
}

TCloudStorage::Refusal TCloudGDrive::Explain(const HttpReply& reply) const {
    const QJsonValue error = reply.Json().value("error");
    const QJsonValue cause = error["errors"][0]["reason"];
    return {error["message"].toString(),
            cause == "rateLimitExceeded" || cause == "userRateLimitExceeded"};
}

QList<TCloudItem> TCloudGDrive::Search(const QString& condition) {
    QList<TCloudItem> items;
    QString page_token;
    PageTrail pages(*this);
    do {
        wire::Fields query = {{"q", condition},
                              {"pageSize", "1000"},
                              {"fields", QString("nextPageToken,files(%1)").arg(item_fields)}};
        if (!page_token.isEmpty()) query.append({"pageToken", page_token});
        const QJsonObject page = Call({"GET", wire::address(endpoint_.api + "/files", query)});
        for (const QJsonValue file : wire::required_array(page["files"])) {
            TCloudItem item = to_item(file);
            if (pages.Take(item)) items.append(std::move(item));
        }
        page_token = page["nextPageToken"].toString();
        pages.Follow(page_token);
    } while (!page_token.isEmpty());
    return items;
}

QList<TCloudItem> TCloudGDrive::ListItems() {
    const QString root_id =
        wire::required_text(Call({"GET", endpoint_.api + "/files/root?fields=id"}).value("id"));
    QList<TCloudItem> items = Search("trashed=false");
    // What others have shared is listed too, but lies in no folder of this drive.
    items.removeIf([](const TCloudItem& item) { return item.ParentId.isEmpty(); });
    for (TCloudItem& item : items) {
        if (item.ParentId == root_id) item.ParentId.clear();
    }
    return items;
}

/// Google would keep two items of one name side by side, with nothing to tell them apart.
void TCloudGDrive::RequireFreeName(const QString& parent_id, const QString& name) {
    const QString condition = QString("name=%1 and %2 in parents and trashed=false")
                                  .arg(quoted(name), quoted(folder_id(parent_id)));
    if (!Search(condition).isEmpty()) {
        fail("An item of that name already exists in that folder.");
    }
}

TCloudItem TCloudGDrive::MakeFolder(const QString& parent_id, const QString& name) {
    RequireFreeName(parent_id, name);
    QJsonObject folder = placement(parent_id, name);
    folder["mimeType"] = folder_type;
    const QUrl url = wire::address(endpoint_.api + "/files", {{"fields", item_fields}});
    return to_item(Call(wire::json_request("POST", url, folder)));
}

void TCloudGDrive::Trash(const TCloudItem& item) {
    // DELETE would pass the trash by.
    Call(wire::json_request("PATCH", AddressOf(item), {{"trashed", true}}));
}

TCloudItem TCloudGDrive::Store(const QString& parent_id, UploadSource& file) {
    RequireFreeName(parent_id, file.Name());
    HttpRequest start =
        wire::json_request("POST",
                           wire::address(endpoint_.content + "/files",
                                         {{"uploadType", "resumable"}, {"fields", item_fields}}),
                           placement(parent_id, file.Name()));
    start.headers["X-Upload-Content-Length"] = QByteArray::number(file.Size());
    const HttpReply started = Send(start);
    Accepted(started);
    const QUrl session =
        Named(wire::required_text(QString(started.headers["location"])), endpoint_.content);

    // The service may keep less than it was sent, and says where to go on. Unless each step keeps
    // a granule, or what is left, the same bytes could be sent again and again; and unless most
    // of what is sent is kept, a piece could go some thirty times, a granule at a time.
    const qint64 most_to_send = 2 * file.Size() + piece_size;
    // Where a broken connection loses the answer, the session says what it holds.
    const HttpRequest ask = {
        "PUT", session, {{"Content-Range", "bytes */" + QByteArray::number(file.Size())}}};
    for (qint64 offset = 0, sent = 0;;) {
        sent += std::min(piece_size, file.Size() - offset);
        bool resumed = false;
        HttpRequest piece = file.Range(session, offset, piece_size);
        const qint64 next = offset + piece.body.size();
        const HttpReply reply = SendResumable(std::move(piece), [&]() -> std::optional<HttpReply> {
            resumed = true;
            return Send(ask);
        });
        if (reply.status != resume_incomplete) return to_item(Accepted(reply));

        // Bytes that were never sent cannot have been kept: the file would go up with a hole.
        const qint64 kept = bytes_received(reply);
        if (kept > next) wire::fail_unexpected_reply();
        const bool kept_enough =
            kept >= offset + std::clamp<qint64>(file.Size() - offset, 1, granule);
        if ((!resumed && !kept_enough) || sent >= most_to_send) {
            Refuse("it keeps too little of the file");
        }
        offset = kept;
    }
}

}  // namespace vexlo
