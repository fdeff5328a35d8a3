/*
 * Fills in the steps that `TCloudStorage` leaves to each service, while tokens, repeats and the
 * list of items stay with the base class.
 */
#pragma once

#include "platform/cloud/CloudStorage.h"

namespace vexlo {

/// Google Drive, through the Drive API v3.
class TCloudGDrive : public TCloudStorage {
public:
    [[nodiscard]] static CloudEndpoint PublicEndpoint();

    TCloudGDrive(CloudEndpoint endpoint, TokenFile token_file);

private:
    HttpRequest AccountRequest() const override;
    HttpRequest ContentRequest(const TCloudItem& item) const override;
    Refusal Explain(const HttpReply& reply) const override;
    QList<TCloudItem> ListItems() override;
    TCloudItem MakeFolder(const QString& parent_id, const QString& name) override;
    TCloudItem Store(const QString& parent_id, UploadSource& file) override;
    void Trash(const TCloudItem& item) override;

    [[nodiscard]] QString AddressOf(const TCloudItem& item) const;
    QList<TCloudItem> Search(const QString& condition);
    // Raises when the folder already holds an untrashed item of that name, so `MakeFolder` and
    // `Store` call it before their own request.
    void RequireFreeName(const QString& parent_id, const QString& name);
};

}  // namespace vexlo
