/*
 * Lists, uploads, downloads and deletes files in Dropbox, with lower-case paths as item ids. Calls
 * that carry JSON go through Rpc to one host; file content goes to another, with its arguments in
 * a header. Store cuts a file into pieces and SendPiece sends each with its hash. FetchPreview
 * keeps temporary links by path in links_, so ListItems and Store must drop those that may have
 * gone stale.
 */
#include "platform/cloud/CloudDropBox.h"

#include <array>

#include "crypto/hash/sha2.h"
#include "platform/conversions.h"

namespace vexlo {
namespace {

// The most file content that one request carries; a larger file needs an upload session.
constexpr qint64 piece_size = 8 << 20;

TCloudItem to_item(const QJsonValue& json, TCloudItemType type) {
    // The path serves as the id, so it changes when the item is moved or renamed.
    const QString path = wire::required_id(json["path_lower"]);
    // "/a/b.txt" gives the parent "/a", and "/b.txt" gives an empty one, which is the root as
    // path_of expects it.
    return {.Id = path,
            .ParentId = path.section('/', 0, -2),
            .FileName = wire::name_of(json["name"]),
            .ItemType = type,
            .Size = json["size"].toInteger(),
            .ModifiedDate = wire::to_date(json["server_modified"])};
}

QString path_of(const QString& parent_id, const QString& name) {
    // A slash would otherwise place the item in another folder.
    if (name.contains('/')) fail("A name in Dropbox cannot contain \"/\".");
    return parent_id + '/' + name;
}

/// JSON for the header "Dropbox-API-Arg", which must be ASCII.
QByteArray header_json(const QJsonObject& arguments) {
    QByteArray header;
    for (const QChar unit : QString::fromUtf8(wire::to_json(arguments))) {
        if (unit.unicode() < 0x7F) {
            header += unit.toLatin1();
        } else {
            header += "\\u" + QByteArray::number(unit.unicode(), 16).rightJustified(4, '0');
        }
    }
    return header;
}

/// The SHA-256 of the SHA-256 digests of each 4 MiB. Our own SHA-256 keeps pace with the link,
/// where Qt's would hold each piece back.
QString content_hash(QByteArrayView bytes) {
    constexpr qsizetype block_size = 4 << 20;
    QByteArray digests;
    // 10 MiB are hashed as blocks of 4, 4 and 2 MiB. Without any bytes there are no digests, and
    // the result is the hash of empty input.
    for (qsizetype at = 0; at < bytes.size(); at += block_size) {
        const QByteArrayView block = bytes.sliced(at, std::min(block_size, bytes.size() - at));
        std::array<std::uint8_t, 32> digest{};
        sha256_hash(reinterpret_cast<const std::uint8_t*>(block.data()),
                    static_cast<std::size_t>(block.size()), digest.data());
        digests += to_byte_array(digest);
    }
    std::array<std::uint8_t, 32> digest{};
    sha256_hash(reinterpret_cast<const std::uint8_t*>(digests.constData()),
                static_cast<std::size_t>(digests.size()), digest.data());
    return to_byte_array(digest).toHex();
}

// The offline access type asks Dropbox for a refresh token beside the short-lived access token.
OAuthDialect dialect() {
    return {.authorize_fields = {{"scope",
                                  "account_info.read files.metadata.read files.content.read "
                                  "files.content.write"},
                                 {"token_access_type", "offline"}},
            .sends_secret = false,
            .listens = true};
}

}  // namespace

CloudEndpoint TCloudDropBox::PublicEndpoint() {
    return {.authorize = "https://www.dropbox.com/oauth2/authorize",
            .token = "https://api.dropboxapi.com/oauth2/token",
            .redirect = "http://localhost:8888/",
            .api = "https://api.dropboxapi.com/2",
            .content = "https://content.dropboxapi.com/2"};
}

TCloudDropBox::TCloudDropBox(CloudEndpoint endpoint, TokenFile token_file)
    : TCloudStorage("Dropbox", dialect(), std::move(endpoint), std::move(token_file),
                    LogLevel::detail) {}

bool TCloudDropBox::TestTokens() {
    // The refresh is tried only when the tokens at hand fail the test.
    return TCloudStorage::TestTokens() || TCloudStorage::RefreshAccess();
}

HttpRequest TCloudDropBox::Rpc(const QString& route, const QJsonObject& arguments) const {
    return wire::json_request("POST", endpoint_.api + route, arguments);
}

// Dropbox takes POST even for reading, so the request itself must say that it may be repeated.
HttpRequest TCloudDropBox::AccountRequest() const {
    return {
        .method = "POST", .url = endpoint_.api + "/users/get_current_account", .repeatable = true};
}

HttpRequest TCloudDropBox::ContentRequest(const TCloudItem& item) const {
    return {.method = "POST",
            .url = endpoint_.content + "/files/download",
            .headers = {{"Dropbox-API-Arg", header_json({{"path", item.Id}})}},
            .repeatable = true};
}

TCloudStorage::Refusal TCloudDropBox::Explain(const HttpReply& reply) const {
    // A summary ends in a varying number of dots: "path/not_found/..".
    QString summary = reply.Json().value("error_summary").toString();
    while (summary.endsWith('.') || summary.endsWith('/')) summary.chop(1);
    // Dropbox answers a malformed request with plain text instead of JSON, so the start of the
    // body serves as the reason.
    if (summary.isEmpty() && reply.status == 400) return {QString::fromUtf8(reply.body.left(500))};
    // Too many write operations means contention, which passes; the flag sets it apart from other
    // refusals.
    return {summary, summary.contains("too_many_write_operations")};
}

QList<TCloudItem> TCloudDropBox::ListItems() {
    links_.clear();  // This may be another account, with the same paths.

    // Later pages may tell of changes to the items of earlier ones.
    QHash<QString, TCloudItem> items;
    HttpRequest request =
        Rpc("/files/list_folder", {{"path", ""}, {"recursive", true}, {"limit", 2000}});
    PageTrail pages(*this);
    while (true) {
        // Set on every turn, because the request is replaced for each page.
        request.repeatable = true;
        const HttpReply reply = Send(request);
        // The cursor has expired, so the listing cannot go on from here and the items gathered so
        // far are dropped. The comparison relies on Explain having cut the trailing dots and
        // slashes.
        if (reply.status == 409 && Explain(reply).reason == "reset") throw ListingExpired();

        const QJsonObject page = Accepted(reply);
        for (const QJsonValue entry : wire::required_array(page["entries"])) {
            const bool folder = entry[".tag"] == "folder";
            // A deleted entry is typed as a file here, which does no harm, since only its id is
            // used.
            const TCloudItem item =
                to_item(entry, folder ? TCloudItemType::ciFolder : TCloudItemType::ciFile);
            // An item that comes again is not skipped: its newer entry replaces the older one
            // below.
            pages.Take(item);
            if (entry[".tag"] == "deleted") {
                items.remove(item.Id);
            } else {
                items.insert(item.Id, item);
            }
        }
        if (!page["has_more"].toBool()) return items.values();
        pages.Follow(page["cursor"].toString());
        // The cursor stands for the whole query, so the path and the options are not sent again.
        request = Rpc("/files/list_folder/continue", {{"cursor", page["cursor"]}});
    }
}

TCloudItem TCloudDropBox::MakeFolder(const QString& parent_id, const QString& name) {
    // Without autorename a name that is taken is refused, rather than the folder being made under
    // another name.
    const QJsonObject made = Call(Rpc("/files/create_folder_v2",
                                      {{"path", path_of(parent_id, name)}, {"autorename", false}}));
    return to_item(made["metadata"], TCloudItemType::ciFolder);
}

void TCloudDropBox::Trash(const TCloudItem& item) {
    const QJsonObject deleted = Call(Rpc("/files/delete_v2", {{"path", item.Id}}));
    if (!deleted.contains("metadata")) wire::fail_unexpected_reply();
}

TCloudItem TCloudDropBox::Store(const QString& parent_id, UploadSource& file) {
    // These settings refuse a name that is taken, even by a file with the same content, so an
    // upload neither overwrites nor renames.
    const QJsonObject commit = {{"path", path_of(parent_id, file.Name())},
                                {"mode", "add"},
                                {"autorename", false},
                                {"strict_conflict", true}};
    // Must come before the first SendPiece, which reads the digest of the piece it sends.
    file.DigestEachPiece([](const QByteArray& piece) { return content_hash(piece).toLatin1(); });
    QJsonObject stored;
    if (file.Size() <= piece_size) {
        stored = SendPiece("/files/upload", commit, file, 0);
    } else {
        const QString session = wire::required_text(
            SendPiece("/files/upload_session/start", {}, file, 0).value("session_id"));
        qint64 offset = piece_size;
        // The offset is captured by reference, so each call gives the position reached by then.
        const auto cursor = [&] {
            return QJsonObject{{"session_id", session}, {"offset", offset}};
        };
        // The last piece is left for the finishing call. 20 MiB go as 8 to start, 8 appended and 4
        // to finish; 16 MiB go as 8 and 8, with nothing appended.
        for (; file.Size() - offset > piece_size; offset += piece_size) {
            SendPiece("/files/upload_session/append_v2", {{"cursor", cursor()}}, file, offset);
        }
        stored = SendPiece("/files/upload_session/finish",
                           {{"cursor", cursor()}, {"commit", commit}}, file, offset);
    }
    TCloudItem item = to_item(stored, TCloudItemType::ciFile);
    links_.remove(item.Id);  // It led to an earlier file of this name.
    return item;
}

QJsonObject TCloudDropBox::SendPiece(const QString& route, QJsonObject arguments,
                                     UploadSource& file, qint64 offset) {
    HttpRequest request = file.Piece("POST", endpoint_.content + route, offset, piece_size);
    // LastDigest belongs to the piece read last, so this must follow file.Piece.
    arguments["content_hash"] = QString::fromLatin1(file.LastDigest());
    request.headers["Dropbox-API-Arg"] = header_json(arguments);
    // A session that is opened twice costs nothing; the second is used.
    if (route.endsWith("/start")) request.repeatable = true;
    // Starting, finishing and uploading whole end here; only appending can ask the session how far
    // it got.
    if (!route.endsWith("/append_v2")) return Call(request);

    // Where a broken connection loses the answer, the piece goes again, and the session says
    // whether it had taken it: then it names the offset after it.
    const HttpReply reply =
        SendResumable(request, [&]() -> std::optional<HttpReply> { return Send(request); });
    const QJsonValue error = reply.Json().value("error");
    // For a piece of 8 MiB at offset 8 MiB, a correct offset of 16 MiB shows that the first
    // attempt arrived, so this counts as success. Any other offset goes to Accepted as the refusal
    // it is. The default of -1 keeps a missing offset from matching.
    if (reply.status == 409 && error[".tag"] == "incorrect_offset" &&
        error["correct_offset"].toInteger(-1) == offset + request.body.size()) {
        return {};
    }
    return Accepted(reply);
}

QByteArray TCloudDropBox::FetchPreview(const TCloudItem& item) {
    try {
        if (!links_.contains(item.Id)) {
            const QJsonObject answer = Call(Rpc("/files/get_temporary_link", {{"path", item.Id}}));
            links_.insert(item.Id, wire::required_text(answer["link"]));
        }
        // The link itself grants access to the file, so the token is not sent with it.
        return Fetch(item,
                     {.method = "GET", .url = Named(links_.value(item.Id)), .needs_token = false});
    } catch (const ECloudRefusal&) {
        links_.remove(item.Id);  // A link lasts four hours.
        // A refusal of the link, or of the request for one, falls back to the base class's way;
        // the next preview asks for a new link. Other errors pass through to the caller.
        return TCloudStorage::FetchPreview(item);
    }
}

}  // namespace vexlo
