#include "platform/cloud/CloudBoxNetDrive.h"

#include <array>
#include <future>

#include "crypto/hash/sha1.h"
#include "platform/conversions.h"

namespace vexlo {
namespace {

/// Box takes a file in one request up to 50 MB, and in parts from 20 MB on.
constexpr qint64 smallest_file_in_parts = 20 << 20;
/// The service chooses the size of a part, and each is held in memory. It names 8 MiB or more; a
/// part of a byte would take a request for each.
constexpr qint64 smallest_part = 1 << 20;
constexpr qint64 largest_part = 512 << 20;
/// What the service says of a part it has taken: its id, offset, size and digest.
constexpr qsizetype most_part_record_bytes = 1024;
constexpr auto item_fields = "type,id,name,size,created_at,modified_at";

QString folder_id(const QString& id) {
    return id.isEmpty() ? "0" : id;
}

QJsonObject placement(const QString& parent_id, const QString& name) {
    return {{"name", name}, {"parent", QJsonObject{{"id", folder_id(parent_id)}}}};
}

TCloudItem to_item(const QJsonValue& json, const QString& parent_id) {
    return {
        .Id = wire::required_id(json["id"]),
        .ParentId = parent_id,
        .FileName = wire::name_of(json["name"]),
        .ItemType = json["type"] == "folder" ? TCloudItemType::ciFolder : TCloudItemType::ciFile,
        .Size = json["size"].toInteger(),
        .CreationDate = wire::to_date(json["created_at"]),
        .ModifiedDate = wire::to_date(json["modified_at"])};
}

/// Our own SHA-1 keeps pace with the link, where Qt's would hold each part back.
QByteArray sha1(const QByteArray& bytes) {
    std::array<std::uint8_t, Sha1::digest_size> digest{};
    sha1_hash(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
              static_cast<std::size_t>(bytes.size()), digest.data());
    return to_byte_array(digest);
}

}  // namespace

CloudEndpoint TCloudBoxNetDrive::PublicEndpoint() {
    return {.authorize = "https://account.box.com/api/oauth2/authorize",
            .token = "https://api.box.com/oauth2/token",
            .redirect = "http://127.0.0.1:8888/",
            .api = "https://api.box.com/2.0",
            .content = "https://upload.box.com/api/2.0"};
}

TCloudBoxNetDrive::TCloudBoxNetDrive(CloudEndpoint endpoint, TokenFile token_file)
    : TCloudStorage("Box", {.authorize_fields = {{"scope", "root_readwrite"}}, .pkce = false},
                    std::move(endpoint), std::move(token_file)) {}

QString TCloudBoxNetDrive::AddressOf(const TCloudItem& item) const {
    return endpoint_.api + (item.IsFolder() ? "/folders/" : "/files/") + wire::escaped(item.Id);
}

HttpRequest TCloudBoxNetDrive::AccountRequest() const {
    return {"GET", endpoint_.api + "/users/me"};
}

HttpRequest TCloudBoxNetDrive::ContentRequest(const TCloudItem& item) const {
    return {"GET", AddressOf(item) + "/content"};
}

TCloudStorage::Refusal TCloudBoxNetDrive::Explain(const HttpReply& reply) const {
    const QJsonObject error = reply.Json();
    return {error["message"].toString(error["code"].toString()),
            error["code"] == "operation_blocked_temporary"};
}

QList<TCloudItem> TCloudBoxNetDrive::ListItems() {
    QList<TCloudItem> items;
    PageTrail pages(*this);
    // A folder that is listed inside itself, or inside its own contents, is walked once, and one
    // nested deeper than can be shown is not walked at all.
    QSet<QString> walked;
    struct Folder {
        QString id;
        qsizetype depth;
    };
    for (std::vector<Folder> folders = {{QString(), 0}}; !folders.empty();) {
        const auto [folder, depth] = folders.back();
        folders.pop_back();
        if (walked.contains(folder_id(folder))) continue;
        walked.insert(folder_id(folder));

        const QString path = endpoint_.api + "/folders/" + wire::escaped(folder_id(folder));
        QString marker;
        do {
            wire::Fields query = {
                {"usemarker", "true"}, {"limit", "1000"}, {"fields", item_fields}};
            if (!marker.isEmpty()) query.append({"marker", marker});
            const QJsonObject page = Call({"GET", wire::address(path + "/items", query)});
            for (const QJsonValue entry : wire::required_array(page["entries"])) {
                if (entry["type"] == "web_link") continue;  // A bookmark has no content.
                TCloudItem item = to_item(entry, folder);
                if (!pages.Take(item, entry["type"].toString())) continue;
                if (item.IsFolder()) {
                    require_showable_depth(depth + 1);
                    folders.push_back({item.Id, depth + 1});
                }
                items.append(std::move(item));
            }
            marker = page["next_marker"].toString();
            pages.Follow(marker, folder);
        } while (!marker.isEmpty());
    }
    return items;
}

TCloudItem TCloudBoxNetDrive::LoadFileInfo(const TCloudItem& item) {
    const QUrl url = wire::address(AddressOf(item), {{"fields", item_fields}});
    return to_item(Call({"GET", url}), item.ParentId);
}

TCloudItem TCloudBoxNetDrive::MakeFolder(const QString& parent_id, const QString& name) {
    const QUrl url = endpoint_.api + "/folders";
    return to_item(Call(wire::json_request("POST", url, placement(parent_id, name))), parent_id);
}

void TCloudBoxNetDrive::Trash(const TCloudItem& item) {
    Call({"DELETE", AddressOf(item) + (item.IsFolder() ? "?recursive=true" : "")});
}

TCloudItem TCloudBoxNetDrive::Store(const QString& parent_id, UploadSource& file) {
    file.DigestEachPiece(sha1);
    const QJsonObject stored = file.Size() < smallest_file_in_parts ? StoreWhole(parent_id, file)
                                                                    : StoreInParts(parent_id, file);
    return to_item(stored["entries"][0], parent_id);
}

QJsonObject TCloudBoxNetDrive::StoreWhole(const QString& parent_id, UploadSource& file) {
    HttpRequest request = file.Piece("POST", endpoint_.content + "/files/content", 0, file.Size());
    request.headers["Content-MD5"] = file.LastDigest().toHex();  // SHA-1, despite the name.

    // The attributes must come first. They carry the name, so the part's own does not matter.
    const QByteArray boundary = wire::random_text();
    const QByteArray part = "--" + boundary + "\r\nContent-Disposition: form-data; name=";
    request.headers["Content-Type"] = "multipart/form-data; boundary=" + boundary;
    request.body.prepend(part + "\"attributes\"\r\n\r\n" +
                         wire::to_json(placement(parent_id, file.Name())) + "\r\n" + part +
                         "\"file\"; filename=\"file\"\r\n"
                         "Content-Type: application/octet-stream\r\n\r\n");
    request.body.append("\r\n--" + boundary + "--\r\n");
    return Call(request);
}

QJsonObject TCloudBoxNetDrive::StoreInParts(const QString& parent_id, UploadSource& file) {
    const QJsonObject session =
        Call(wire::json_request("POST", endpoint_.content + "/files/upload_sessions",
                                {{"folder_id", folder_id(parent_id)},
                                 {"file_size", file.Size()},
                                 {"file_name", file.Name()}}));
    const QJsonValue endpoints = session["session_endpoints"];
    const QUrl part_url = Named(wire::required_text(endpoints["upload_part"]), endpoint_.content);
    const QUrl commit_url = Named(wire::required_text(endpoints["commit"]), endpoint_.content);
    const QUrl list_url =
        wire::address(Named(wire::required_text(endpoints["list_parts"]), endpoint_.content)
                          .toString(QUrl::FullyEncoded),
                      {{"limit", "1000"}});
    const qint64 part_size = session["part_size"].toInteger();
    if (part_size < smallest_part || part_size > largest_part) {
        Refuse(QString("it asks for parts of %1 bytes").arg(part_size));
    }

    QJsonArray parts;
    Sha1 whole;
    // The digest of the whole file grows beside the upload, rather than hold each part back.
    std::future<void> whole_grows;
    for (qint64 offset = 0; offset < file.Size(); offset += part_size) {
        HttpRequest request = file.Range(part_url, offset, part_size);
        request.headers["Digest"] = "sha=" + file.LastDigest().toBase64();
        if (whole_grows.valid()) whole_grows.get();
        whole_grows = std::async(std::launch::async,
                                 [&whole, part = request.body] { whole.Update(view_of(part)); });
        // Each is held until the commit: a few ids and numbers, and nothing that the service
        // could swell.
        // Where a broken connection loses the answer, the session's parts say whether it took
        // this one; if not, it goes again.
        const QJsonObject taken =
            Accepted(SendResumable(
                         request,
                         [&]() -> std::optional<HttpReply> {
                             for (const QJsonValue part :
                                  wire::required_array(Call({"GET", list_url}).value("entries"))) {
                                 if (part["offset"].toInteger(-1) == offset) {
                                     return HttpReply{200, {}, wire::to_json({{"part", part}})};
                                 }
                             }
                             return Send(request);
                         }))
                .value("part")
                .toObject();
        if (taken.isEmpty() || wire::to_json(taken).size() > most_part_record_bytes) {
            wire::fail_unexpected_reply();
        }
        parts.append(taken);
    }

    if (whole_grows.valid()) whole_grows.get();
    HttpRequest commit = wire::json_request("POST", commit_url, {{"parts", parts}});
    std::array<std::uint8_t, Sha1::digest_size> digest{};
    whole.Finish(digest);
    commit.headers["Digest"] = "sha=" + to_byte_array(digest).toBase64();
    return Call(commit);
}

}  // namespace vexlo
