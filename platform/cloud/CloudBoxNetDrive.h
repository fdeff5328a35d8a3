/*
 * Supplies the Box side of TCloudStorage: its requests, its listing and its changes to items.
 * Store sends files below 20 MiB through StoreWhole and the others through StoreInParts, and reads
 * the new item from either one's reply.
 */
#pragma once

#include "platform/cloud/CloudStorage.h"

namespace vexlo {

/// Box, through its Content API 2.0.
class TCloudBoxNetDrive : public TCloudStorage {
public:
    [[nodiscard]] static CloudEndpoint PublicEndpoint();

    TCloudBoxNetDrive(CloudEndpoint endpoint, TokenFile token_file);

    TCloudItem LoadFileInfo(const TCloudItem& item) override;

private:
    HttpRequest AccountRequest() const override;
    HttpRequest ContentRequest(const TCloudItem& item) const override;
    Refusal Explain(const HttpReply& reply) const override;
    QList<TCloudItem> ListItems() override;
    TCloudItem MakeFolder(const QString& parent_id, const QString& name) override;
    TCloudItem Store(const QString& parent_id, UploadSource& file) override;
    void Trash(const TCloudItem& item) override;

    [[nodiscard]] QString AddressOf(const TCloudItem& item) const;
    // Holds the entire file in memory, as the body of one multipart request.
    QJsonObject StoreWhole(const QString& parent_id, UploadSource& file);
    QJsonObject StoreInParts(const QString& parent_id, UploadSource& file);
};

}  // namespace vexlo
