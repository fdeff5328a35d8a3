#pragma once

#include <QHash>

#include "platform/cloud/CloudStorage.h"

namespace vexlo {

/// Dropbox, through its HTTP API v2. An item's id is its path in lower case.
class TCloudDropBox : public TCloudStorage {
public:
    [[nodiscard]] static CloudEndpoint PublicEndpoint();

    TCloudDropBox(CloudEndpoint endpoint, TokenFile token_file);

    /// Renewing the short-lived access token is part of this service's test, which leaves nothing
    /// for `RefreshAccess` to do.
    bool TestTokens() override;
    bool RefreshAccess() override { return false; }

private:
    HttpRequest AccountRequest() const override;
    HttpRequest ContentRequest(const TCloudItem& item) const override;
    Refusal Explain(const HttpReply& reply) const override;
    QList<TCloudItem> ListItems() override;
    TCloudItem MakeFolder(const QString& parent_id, const QString& name) override;
    TCloudItem Store(const QString& parent_id, UploadSource& file) override;
    void Trash(const TCloudItem& item) override;
    QByteArray FetchPreview(const TCloudItem& item) override;

    [[nodiscard]] HttpRequest Rpc(const QString& route, const QJsonObject& arguments) const;
    QJsonObject SendPiece(const QString& route, QJsonObject arguments, UploadSource& file,
                          qint64 offset);

    QHash<QString, QString> links_;  ///< The temporary links asked for so far, by item.
};

}  // namespace vexlo
