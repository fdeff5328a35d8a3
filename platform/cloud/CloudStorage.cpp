/*
 * Does what the cloud services have in common: keeping tokens and the list of items, signing in,
 * transferring files and repeating requests that failed for the moment. Subclasses supply the
 * requests and read the replies. A request passes through `Send`, which can renew the token once,
 * and `SendPatiently`, which attaches the token and waits between repeats; `Accepted` then turns a
 * refusal into an exception. `items_` is a flat list that `GetDriveInfo` replaces as a whole and
 * that creating, uploading and deleting keep up to date. Tokens must come from `LoadTokens` or
 * `DoAuth` before any request that needs them.
 */
#include "platform/cloud/CloudStorage.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>

#include "crypto/files/FileReplacement.h"
#include "platform/conversions.h"

namespace vexlo {
namespace {

Q_LOGGING_CATEGORY(cloud_log, "vexlo.cloud")

constexpr int max_repeats = 5;
constexpr double longest_pause_seconds = 120;
// In bytes, 33,554,432. It is checked against the listed size in `Preview` and against what really
// arrives in `Fetch`.
constexpr qint64 max_preview_size = 32 << 20;

/// "202 Accepted" with a time to come back at: the work is not done yet.
bool is_pending(const HttpReply& reply) {
    return reply.status == 202 && reply.headers.contains("retry-after");
}

}  // namespace

// `http_` is built from the member `endpoint_`, as the parameter has been moved from by then, so
// `endpoint_` has to be declared before `http_`.
TCloudStorage::TCloudStorage(QString name, OAuthDialect dialect, CloudEndpoint endpoint,
                             TokenFile token_file, LogLevel log_level)
    : endpoint_(std::move(endpoint)),
      name_(std::move(name)),
      dialect_(std::move(dialect)),
      token_file_(std::move(token_file)),
      log_level_(log_level),
      http_(endpoint_.timeout, endpoint_.api.startsWith("http:"), endpoint_.clock) {}

// Tokens

void TCloudStorage::LoadTokens() {
    tokens_ = token_file_.Load();
}

void TCloudStorage::SaveTokens() {
    token_file_.Save(tokens_);
}

// Saves the empty tokens as well, so that the next `LoadTokens` does not bring the old ones back.
void TCloudStorage::ClearTokens() {
    tokens_ = {};
    SaveTokens();
}

// Goes through `SendPatiently` and not `Send`, so a 401 is reported as false instead of being
// answered with a renewal. Any other refusal raises, since it says nothing about the tokens.
bool TCloudStorage::TestTokens() {
    if (tokens_.access.isEmpty()) return false;
    const HttpReply reply = SendPatiently(AccountRequest());
    if (reply.status == 400 || reply.status == 401) return false;
    Accepted(reply);
    return true;
}

// False means that only a new sign-in can help: there is no refresh token, or the service turned
// it down with 400 or 401. Other failures raise and leave the tokens as they were.
bool TCloudStorage::RefreshAccess() {
    if (tokens_.refresh.isEmpty()) return false;
    const HttpReply reply =
        RequestTokens({{"grant_type", "refresh_token"}, {"refresh_token", tokens_.refresh}});
    if (reply.status == 400 || reply.status == 401) return false;

    const QJsonObject granted = Accepted(reply);
    // A service may grant an access token alone, and then the refresh token in hand stays in use.
    tokens_ = {wire::required_text(granted["access_token"]),
               granted["refresh_token"].toString(tokens_.refresh)};
    SaveTokens();
    return true;
}

// Expects `show_window` to return once the user is done with the window. The new tokens are only
// held in memory here; saving them takes a call of `SaveTokens`. `OnAuthFormClose` is emitted on
// every way out, exceptions included, and after `OnReceivedAccessToken` when the sign-in succeeds.
void TCloudStorage::DoAuth(const std::function<void(SignIn&)>& show_window) {
    const auto closed = qScopeGuard([this] { emit OnAuthFormClose(); });
    SignIn sign_in(dialect_, endpoint_.authorize, endpoint_.redirect, FApp.Key);
    show_window(sign_in);
    // A window closed early is no error, and the tokens held before stay in place.
    if (!sign_in.IsFinished()) return;

    const QJsonObject granted = Accepted(RequestTokens(sign_in.Grant()));
    tokens_ = {wire::required_text(granted["access_token"]), granted["refresh_token"].toString()};
    emit OnReceivedAccessToken();
}

// Bypasses `Send`, whose renewal comes back here, and carries no access token, since the grant
// itself is the proof.
HttpReply TCloudStorage::RequestTokens(wire::Fields grant) {
    grant.append({"client_id", FApp.Key});
    if (dialect_.sends_secret && !FApp.Secret.isEmpty()) {
        grant.append({"client_secret", FApp.Secret});
    }
    return SendPatiently({.method = "POST",
                          .url = endpoint_.token,
                          .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                          .body = wire::form(grant).toLatin1(),
                          .needs_token = false});
}

// Items

void TCloudStorage::GetDriveInfo() {
    // A listing that expires midway cannot be continued, so it starts afresh, three times at most.
    // `items_` changes only after a complete listing has passed the depth check; on a failure the
    // old list remains.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            QList<TCloudItem> items = ListItems();
            (void)nest_items(items);  // Refuses a hierarchy too deep to be shown.
            items_ = std::move(items);
            return;
        } catch (const ListingExpired&) {
            continue;
        }
    }
    Refuse("the listing expired before it was complete");
}

// Without a parent the folder is made in the root, whose id is the empty text throughout this
// class.
TCloudItem TCloudStorage::CreateFolder(const TCloudItem* parent, const QString& name) {
    const QString parent_id = parent ? parent->Id : QString();
    return Created(parent_id, name, std::nullopt, [&] { return MakeFolder(parent_id, name); });
}

// The list changes only after the service has agreed: when `Trash` raises, `items_` is left as it
// was.
void TCloudStorage::Delete(const TCloudItem& item) {
    Trash(item);
    // The contents go too: a new folder may come to have the same id, where ids are paths.
    QSet<QString> gone = {item.Id};
    // Repeats until a pass finds nothing more, because a child may be listed before its parent.
    // With C in B in A listed as C, B, deleting A finds B in the first pass, C in the second and
    // nothing in the third.
    for (qsizetype known = 0; std::exchange(known, gone.size()) != gone.size();) {
        for (const TCloudItem& other : std::as_const(items_)) {
            if (gone.contains(other.ParentId)) gone.insert(other.Id);
        }
    }
    items_.removeIf([&](const TCloudItem& other) { return gone.contains(other.Id); });
}

void TCloudStorage::Download(const TCloudItem& item, const QString& path) {
    FileReplacement file(to_path(path));
    Receive(item, ContentRequest(item),
            [&](const QByteArray& bytes) { file.Write(view_of(bytes)); });
    // Reached only when `Receive` has counted every byte, as it raises for a file that is too
    // short, too long or refused.
    file.Commit();
}

// A target that is a file stands for the folder it lies in, and no target for the root.
TCloudItem TCloudStorage::Upload(const TCloudItem* target, const QString& path) {
    QString parent_id;
    if (target) parent_id = target->IsFolder() ? target->Id : target->ParentId;

    UploadSource file(
        path, [&](qint64 position, qint64 total) { emit OnUploadProgress(path, position, total); });
    // The resumptions are counted over the whole upload and not for each piece.
    resumed_ = 0;
    TCloudItem item =
        Created(parent_id, file.Name(), file.Size(), [&] { return Store(parent_id, file); });
    // A service that kept less, or took the file for another, has not kept this one. A name may
    // come back in another normal form.
    if (item.Size != file.Size()) {
        fail(QString("%1 holds %L2 bytes for the %L3 of \"%4\", so the upload failed.")
                 .arg(name_)
                 .arg(item.Size)
                 .arg(file.Size())
                 .arg(file.Name()));
    }
    if (item.FileName.normalized(QString::NormalizationForm_C) !=
        file.Name().normalized(QString::NormalizationForm_C)) {
        fail(QString("%1 kept \"%2\" as \"%3\", so the upload failed.")
                 .arg(name_, file.Name(), item.FileName));
    }
    // Reports the full size only after the checks above, so a failed upload never gets this
    // signal.
    emit OnUploadProgress(path, file.Size(), file.Size());
    return item;
}

// A picture too large to show gives an empty result without a request.
QByteArray TCloudStorage::Preview(const TCloudItem& item) {
    return item.Size > max_preview_size ? QByteArray() : FetchPreview(item);
}

// Runs `make` and enters its result in the list. Only a lost reply is looked into further; other
// exceptions go straight to the caller. `file_size` decides what counts as a match in the fresh
// listing: with it a file of that size, without it a folder, each with the same name and parent.
TCloudItem TCloudStorage::Created(const QString& parent_id, const QString& name,
                                  std::optional<qint64> file_size,
                                  const std::function<TCloudItem()>& make) {
    try {
        return Adopt(make(), parent_id);
    } catch (const ECloudReplyLost& lost) {
        // The service may have made it all the same. A fresh listing tells, where a second
        // request could make it twice.
        GetDriveInfo();
        const auto made = std::ranges::find_if(items_, [&](const TCloudItem& item) {
            return item.ParentId == parent_id && item.FileName == name &&
                   (file_size ? !item.IsFolder() && item.Size == *file_size : item.IsFolder());
        });
        if (made == items_.end()) {
            fail(QString("%1 %2 does not hold it, so nothing was made.").arg(lost.what(), name_));
        }
        return *made;
    }
}

// The parent is set to the id used here, since a service may name its root by a real id where this
// list has an empty one. An item with the same id is replaced, so no id appears twice through this
// call.
TCloudItem TCloudStorage::Adopt(TCloudItem item, const QString& parent_id) {
    item.ParentId = parent_id;
    items_.removeIf([&](const TCloudItem& other) { return other.Id == item.Id; });
    items_.append(item);
    return item;
}

// Requests

QByteArray TCloudStorage::Fetch(const TCloudItem& item, HttpRequest request) {
    QByteArray content;
    Receive(item, std::move(request), [&](const QByteArray& bytes) {
        if ((content += bytes).size() > max_preview_size) fail("The picture is too large to show.");
    });
    return content;
}

// Passes the content on to `sink` as it arrives and returns only if it was exactly `item.Size`
// bytes. The sink may have been given part of a file when this raises, so the caller must not use
// that part.
void TCloudStorage::Receive(const TCloudItem& item, HttpRequest request, const ByteSink& sink) {
    // The listing said how large the file is, and a reply that differs is no copy of it. One that
    // is larger, with or without a length, would otherwise go on until the disk is full.
    const auto grown = [&] {
        fail(QString("The file is larger at %1 than when it was listed: it may have changed since. "
                     "Connect again for a fresh listing.")
                 .arg(name_));
    };
    const auto short_by = [&](qint64 count) {
        fail(QString("%1 sent only %L2 of the %L3 bytes of the file, so nothing was saved.")
                 .arg(name_)
                 .arg(count)
                 .arg(item.Size));
    };
    // Refuses a wrong length by the header alone. For a file listed with 1000 bytes, a length of
    // 1200 raises as grown and 800 as short. A missing length leaves `announced` false, and the
    // count below decides.
    request.head = [&](const HttpHeaders& headers) {
        bool announced = false;
        const qint64 length = headers["content-length"].toLongLong(&announced);
        if (announced && length > item.Size) grown();
        if (announced && length < item.Size) short_by(length);
    };
    qint64 received = 0;
    request.sink = [&](const QByteArray& bytes) {
        // Counted before the bytes are passed on, so the sink never gets more than the listed
        // size.
        if ((received += bytes.size()) > item.Size) grown();
        sink(bytes);
    };
    const HttpReply reply = Send(request);
    Accepted(reply);
    // Other successes, such as 206 for part of a file, are no whole copy.
    if (reply.status != 200) wire::fail_unexpected_reply();
    // Qt now and then reports a connection that broke off in mid-body as finished without error.
    if (received != item.Size) short_by(received);
}

// Renews the token at most once: a second 401 is returned like any other reply. The call names the
// base class on purpose, since an override may do nothing, as the one for Dropbox does.
HttpReply TCloudStorage::Send(const HttpRequest& request) {
    HttpReply reply = SendPatiently(request);
    const bool expired = reply.status == 401 && request.needs_token;
    return expired && TCloudStorage::RefreshAccess() ? SendPatiently(request) : reply;
}

// Takes a copy, because the header is set on it. `Send` can therefore pass the same request again
// after a renewal, and the new token is attached.
HttpReply TCloudStorage::SendPatiently(HttpRequest request) {
    if (request.needs_token) {
        if (tokens_.access.isEmpty()) fail(QString("You are not signed in to %1.").arg(name_));
        // The token is attached only after this check, so it goes to no origin but those of the
        // endpoint.
        if (!IsOwn(request.url)) {
            fail(QString("%1 named %2 for a request, which is not its own host.")
                     .arg(name_, request.url.host()));
        }
        request.headers["Authorization"] = "Bearer " + tokens_.access.toUtf8();
    }
    // A request goes out six times at most: once, and then `max_repeats` times. After that the
    // last reply is returned, or the last broken connection raised.
    for (int repeats = 0;; ++repeats) {
        HttpReply reply;
        try {
            reply = http_.Send(request);
        } catch (const ECloudBroken&) {
            if (repeats == max_repeats) throw;
            http_.Pause(Backoff(repeats));
            continue;
        }
        Log(request, reply);
        const auto pause = PauseBeforeRepeat(request, reply, repeats);
        if (!pause) return reply;
        http_.Pause(*pause);
    }
}

// Gives the pause before the next attempt, or nothing when the reply is final and the caller has
// to deal with it.
std::optional<std::chrono::milliseconds> TCloudStorage::PauseBeforeRepeat(
    const HttpRequest& request, const HttpReply& reply, int repeats) const {
    bool time_named = false;
    const double seconds = reply.headers["retry-after"].toDouble(&time_named);
    // In these cases the service itself asks to come back later, so even a request that is not
    // `repeatable` is sent again. A 503 counts only with a time in seconds: with "Retry-After: 5"
    // it is repeated after 5000 ms, without it only if `repeatable`.
    const bool put_off = reply.status == 429 || (reply.status == 503 && time_named) ||
                         is_pending(reply) || (reply.status >= 400 && Explain(reply).passing);
    // After any other server error, nobody knows whether the request was carried out.
    const bool faltered = reply.status >= 500 && reply.status <= 504 && request.repeatable;
    if (!(put_off || faltered) || repeats == max_repeats) return {};

    if (time_named) {
        // A longer wait is not worth holding the user up, and the reply is returned at once: 120
        // seconds are waited for, 121 are not. The negated form also turns away NaN, for which
        // both comparisons are false.
        if (!(seconds >= 0 && seconds <= longest_pause_seconds)) return {};
        return std::chrono::milliseconds(qRound64(seconds * 1000));
    }
    return Backoff(repeats);
}

std::chrono::milliseconds TCloudStorage::Backoff(int repeats) const {
    // The upper bound is exclusive, so the pause doubles each time and grows by 0 to 49 percent.
    // With a first pause of 1000 ms, `repeats` of 3 gives 8000 to 11,920 ms.
    const int percent_with_jitter = QRandomGenerator::global()->bounded(100, 150);
    return endpoint_.first_pause * (1 << repeats) * percent_with_jitter / 100;
}

// When the reply to a piece is lost, `resume` asks the session what it holds, and that answer is
// returned in place of the piece's own. The caller has to note that `resume` ran, since the answer
// may name an earlier offset.
HttpReply TCloudStorage::SendResumable(const HttpRequest& piece,
                                       const std::function<std::optional<HttpReply>()>& resume) {
    try {
        return Send(piece);
    } catch (const ECloudReplyLost&) {
        if (resumed_ == max_repeats) throw;
        http_.Pause(Backoff(resumed_++));
        std::optional<HttpReply> state = resume();
        // Still inside the handler, so this raises the lost reply itself, which `Created` knows
        // how to settle.
        if (!state) throw;
        return std::move(*state);
    }
}

QJsonObject TCloudStorage::Accepted(const HttpReply& reply) const {
    // Must come before the test for success, as a 202 would pass it although the work is not done.
    if (is_pending(reply)) Refuse("it is still busy with the file");
    if (reply.Succeeded()) return reply.Json();

    const QJsonObject json = reply.Json();
    // OAuth 2 has a shape of its own for errors, the same at every service.
    const QString reason = json["error"].isString()
                               ? json["error_description"].toString(json["error"].toString())
                               : Explain(reply).reason;
    Refuse(reason.isEmpty() ? QString("HTTP status %1").arg(reply.status) : reason);
}

// Checks an address taken from a reply before it is used. It must have the scheme of the endpoint
// and no user information. With a `base` it must share that origin too; without one any host will
// do, as for an upload address that is sent no token.
QUrl TCloudStorage::Named(const QString& address, const QString& base) const {
    const QUrl url(address);
    const QUrl own(base.isEmpty() ? endpoint_.api : base);
    const bool secure = url.isValid() && url.scheme() == own.scheme() && url.userInfo().isEmpty();
    if (!secure) fail(QString("%1 named an address that is not secure.").arg(name_));
    if (!base.isEmpty() && !wire::same_origin(url, own)) {
        fail(QString("%1 named %2 for a request, which is not its own host.")
                 .arg(name_, url.host()));
    }
    return url;
}

// An endpoint without a separate content address leaves it empty, and the empty text is passed
// over.
bool TCloudStorage::IsOwn(const QUrl& url) const {
    return std::ranges::any_of(
        QStringList{endpoint_.api, endpoint_.content, endpoint_.token},
        [&](const QString& own) { return !own.isEmpty() && wire::same_origin(url, QUrl(own)); });
}

// True for an item not seen before in this trail. `kind` keeps equal ids of different kinds apart,
// and the digest keeps each key at 32 bytes however long the id is.
bool TCloudStorage::PageTrail::Take(const TCloudItem& item, const QString& kind) {
    // Far beyond a real drive, and still within what a tree can show.
    constexpr qsizetype most_items = 1'000'000;
    const QByteArray key =
        QCryptographicHash::hash((kind + '\n' + item.Id).toUtf8(), QCryptographicHash::Sha256);
    if (items_.contains(key)) return false;
    // Tested after the search for duplicates, so exactly a million distinct items are accepted and
    // only a further new one raises.
    if (items_.size() == most_items) {
        fail(QString("%1 lists more than %L2 items, more than Vexlo can show.")
                 .arg(storage_.name_)
                 .arg(most_items));
    }
    Count(item.Id.size() + item.ParentId.size() + item.FileName.size());
    items_.insert(key);
    took_new_ = true;
    return true;
}

void TCloudStorage::PageTrail::Count(qsizetype text_size) {
    // Some 250 characters for each of a million items: ids may be long, and Dropbox's are paths.
    constexpr qsizetype most_bytes = qsizetype(512) << 20;
    bytes_ += text_size * qsizetype(sizeof(QChar));
    if (bytes_ > most_bytes) {
        fail(QString("%1 lists items whose ids and names pass %2 MiB, more than Vexlo can hold.")
                 .arg(storage_.name_)
                 .arg(most_bytes >> 20));
    }
}

// To be called once after each page with the token of the next, which is empty at the end. The
// empty token is recorded as well, so within one trail the listing of a folder can end only once.
void TCloudStorage::PageTrail::Follow(const QString& page, const QString& folder) {
    const QByteArray digest =
        QCryptographicHash::hash((folder + '\n' + page).toUtf8(), QCryptographicHash::Sha256);
    if (pages_.contains(digest)) {
        fail(QString("%1 sent a listing that goes round in a circle.").arg(storage_.name_));
    }
    pages_.insert(digest);
    Count(page.size());

    // A service may send a short or empty page before the rest, but not page after page of them.
    constexpr int most_fruitless_pages_in_a_row = 100;
    // The flag is exchanged first so that it is reset even when `page` is empty; otherwise it
    // would count for the next page. A hundred fruitless pages in a row are allowed, and the next
    // one raises.
    fruitless_in_a_row_ =
        std::exchange(took_new_, false) || page.isEmpty() ? 0 : fruitless_in_a_row_ + 1;
    if (fruitless_in_a_row_ > most_fruitless_pages_in_a_row) {
        fail(QString("%1 sent %2 pages in a row of a listing with nothing new on them.")
                 .arg(storage_.name_)
                 .arg(fruitless_in_a_row_));
    }
}

// Never returns, which `Accepted` and `GetDriveInfo` rely on when they end with it.
void TCloudStorage::Refuse(const QString& reason) const {
    throw ECloudRefusal(QString("%1 refused the request: %2").arg(name_, reason).toStdString());
}

/// Never a header, a body or a query, nor the path of a signed address: they hold the secrets.
void TCloudStorage::Log(const HttpRequest& request, const HttpReply& reply) const {
    // Requests sent without a token include those to signed addresses, so for them only the host
    // is logged, whatever the level.
    const bool detail = log_level_ == LogLevel::detail && request.needs_token;
    qCInfo(cloud_log).noquote() << name_ + ':' << request.method
                                << request.url.host() + (detail ? request.url.path() : "")
                                << reply.status;
}

}  // namespace vexlo
