#pragma once

#include <QObject>
#include <QSet>
#include <optional>

#include "platform/cloud/CloudItem.h"
#include "platform/cloud/HttpClient.h"
#include "platform/cloud/SignIn.h"
#include "platform/cloud/TokenFile.h"
#include "platform/cloud/UploadSource.h"

namespace vexlo {

/// The registration of this program with a service.
struct TCloudApp {
    QString Key;
    QString Secret;
};

/// Where a service is, and how long it is waited for.
struct CloudEndpoint {
    QString authorize;
    QString token;
    QString redirect;
    QString api;           ///< Plain HTTP is spoken only when this address asks for it.
    QString content = {};  ///< The base address of uploads, where it is not `api`.
    /// How long a transfer may be silent, or slower than 1 KiB a second.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    /// Times that; the wall clock where null.
    PaceClock* clock = nullptr;
    /// Doubles with each repeat of a request, unless the service names a time.
    std::chrono::milliseconds first_pause = std::chrono::milliseconds(500);
};

/// A request that the service turned down. The message gives its reason.
class ECloudRefusal : public Exception {
public:
    using Exception::Exception;
};

/// One account at one storage service: all that the four clients have in common.
///
/// Operations are synchronous, one at a time, and raise `Exception` unless they succeed. Events
/// are handled while they wait. The storage must outlive a running operation.
class TCloudStorage : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] const TCloudApp& App() const { return FApp; }
    void SetApp(TCloudApp app) { FApp = std::move(app); }

    void LoadTokens();
    void SaveTokens();
    /// Forgets the tokens, here and in the token file.
    void ClearTokens();
    /// Whether the service accepts the access token. Raises when it cannot be asked.
    [[nodiscard]] virtual bool TestTokens();
    /// Whether the refresh token bought new tokens. They are saved at once, since the old refresh
    /// token may be spent.
    [[nodiscard]] virtual bool RefreshAccess();

    /// Signs in. `show_window` shows the sign-in's page, and returns when its window has closed.
    /// Emits `OnReceivedAccessToken` if that brought tokens, and then `OnAuthFormClose` in any
    /// case.
    void DoAuth(const std::function<void(SignIn&)>& show_window);

    /// Reads the whole hierarchy into `Drive`.
    void GetDriveInfo();
    /// The items at the root, with all that they hold. Follows the changes made below.
    [[nodiscard]] QList<TCloudItem> Drive() const { return nest_items(items_); }

    /// Makes a folder in the folder `parent`, or at the root for null. A name in use is refused.
    /// Where the answer is lost, a fresh listing tells whether the service made it.
    TCloudItem CreateFolder(const TCloudItem* parent, const QString& name);
    /// Moves the item, with all that it holds, to the service's trash.
    void Delete(const TCloudItem& item);
    /// Replaces the file at `path` only when all of the item's listed size has arrived.
    void Download(const TCloudItem& item, const QString& path);
    /// Copies a local file into the folder `target`, beside the file `target`, or to the root for
    /// null. A name in use is refused.
    TCloudItem Upload(const TCloudItem* target, const QString& path);

    /// The item with its details brought up to date, where the service is asked for them.
    [[nodiscard]] virtual TCloudItem LoadFileInfo(const TCloudItem& item) { return item; }
    /// The content of a picture, without publishing it. Empty when it is too large to look at.
    [[nodiscard]] QByteArray Preview(const TCloudItem& item);

    /// Makes the running operation, if there is one, raise `ECloudAborted`.
    void Abort() { http_.Abort(); }

signals:
    void OnReceivedAccessToken();
    void OnAuthFormClose();
    void OnUploadProgress(const QString& FileName, qint64 Position, qint64 Total);

protected:
    enum class LogLevel { basic, detail };

    /// What the body of an error says.
    struct Refusal {
        QString reason;
        bool passing = false;  ///< The request may succeed after a pause, whatever its status says.
    };

    /// A listing that the service gave up halfway, and wants begun again.
    struct ListingExpired {};

    /// The pages that one listing was led to, by marker, cursor or address, and the items that
    /// they brought. A service that names a page again, or names fresh pages that bring nothing
    /// new, would lead the listing round for ever.
    class PageTrail {
    public:
        explicit PageTrail(const TCloudStorage& storage) : storage_(storage) {}
        /// Whether the item is new to this listing, where `kind` and its id tell it from every
        /// other. Raises past the most items, or the most bytes of ids, names and markers, that one
        /// listing may hold.
        bool Take(const TCloudItem& item, const QString& kind = {});
        /// Raises when `page` was followed before, in the same `folder` where a listing walks
        /// them one by one, or when it is the next of too many pages in a row that took no new
        /// item.
        void Follow(const QString& page, const QString& folder = {});

    private:
        void Count(qsizetype text_size);

        const TCloudStorage& storage_;
        /// Digests, which stay small whatever a service sends as an id or a marker.
        QSet<QByteArray> pages_;
        QSet<QByteArray> items_;
        qsizetype bytes_ = 0;
        bool took_new_ = false;
        int fruitless_in_a_row_ = 0;
    };

    TCloudStorage(QString name, OAuthDialect dialect, CloudEndpoint endpoint, TokenFile token_file,
                  LogLevel log_level = LogLevel::basic);

    // What each service does in its own way. An empty id stands for the root.
    [[nodiscard]] virtual HttpRequest AccountRequest() const = 0;
    [[nodiscard]] virtual HttpRequest ContentRequest(const TCloudItem& item) const = 0;
    [[nodiscard]] virtual Refusal Explain(const HttpReply& reply) const = 0;
    /// Every item, in any order, with its `ParentId`. May raise `ListingExpired`.
    virtual QList<TCloudItem> ListItems() = 0;
    virtual TCloudItem MakeFolder(const QString& parent_id, const QString& name) = 0;
    virtual TCloudItem Store(const QString& parent_id, UploadSource& file) = 0;
    virtual void Trash(const TCloudItem& item) = 0;
    virtual QByteArray FetchPreview(const TCloudItem& item) {
        return Fetch(item, ContentRequest(item));
    }

    /// Sends a request with the token, which is renewed once if it has expired, and repeats it a
    /// few times while the service asks for patience. Gives the last reply, whatever its status.
    HttpReply Send(const HttpRequest& request);
    /// The JSON of a reply. Raises `ECloudRefusal` unless it is a success.
    QJsonObject Accepted(const HttpReply& reply) const;
    QJsonObject Call(const HttpRequest& request) { return Accepted(Send(request)); }
    /// The content of a file that is small enough for a preview.
    QByteArray Fetch(const TCloudItem& item, HttpRequest request);
    /// Sends a piece of an upload in a session. Where a broken connection loses its answer, asks
    /// `resume` after a pause how the session stands, and gives that answer in its place, or
    /// raises the loss where it has none; at most a few times in one upload.
    HttpReply SendResumable(const HttpRequest& piece,
                            const std::function<std::optional<HttpReply>()>& resume);

    [[noreturn]] void Refuse(const QString& reason) const;

    /// An address that a reply named, checked before anything is sent to it. With a `base`, it
    /// must lead to the same server as that address of the service's own: the host that the
    /// service uses for that purpose, which may be shown the token. Without one, it is a signed
    /// address that is shown no token, and may be anywhere. Either way, it must be as secure as
    /// `CloudEndpoint::api`.
    [[nodiscard]] QUrl Named(const QString& address, const QString& base = {}) const;

    const CloudEndpoint endpoint_;

private:
    HttpReply SendPatiently(HttpRequest request);
    [[nodiscard]] std::optional<std::chrono::milliseconds> PauseBeforeRepeat(
        const HttpRequest& request, const HttpReply& reply, int repeats) const;
    /// Doubles with each repeat, with some jitter.
    [[nodiscard]] std::chrono::milliseconds Backoff(int repeats) const;
    void Log(const HttpRequest& request, const HttpReply& reply) const;
    /// Whether `url` is on one of the hosts that the endpoint names, which alone see the token.
    [[nodiscard]] bool IsOwn(const QUrl& url) const;
    HttpReply RequestTokens(wire::Fields grant);
    /// Takes exactly the listed size of the item, or raises.
    void Receive(const TCloudItem& item, HttpRequest request, const ByteSink& sink);
    /// What `make` made in `parent_id`, by the name `name`: a file of `file_size` bytes, or a
    /// folder where there is none.
    TCloudItem Created(const QString& parent_id, const QString& name,
                       std::optional<qint64> file_size, const std::function<TCloudItem()>& make);
    TCloudItem Adopt(TCloudItem item, const QString& parent_id);

    QString name_;
    OAuthDialect dialect_;
    TokenFile token_file_;
    LogLevel log_level_;
    HttpClient http_;
    TCloudApp FApp;
    Tokens tokens_;
    QList<TCloudItem> items_;  ///< Flat.
    int resumed_ = 0;          ///< In the running upload.
};

}  // namespace vexlo
