/*
 * Declares the OneDrive side of `TCloudStorage`: the requests and replies particular to Microsoft
 * Graph, with no state of its own.
 */
#pragma once

#include "platform/cloud/CloudStorage.h"

namespace vexlo {

/// OneDrive, through Microsoft Graph v1.0.
class TCloudOneDrive : public TCloudStorage {
public:
    [[nodiscard]] static CloudEndpoint PublicEndpoint();

    TCloudOneDrive(CloudEndpoint endpoint, TokenFile token_file);

private:
    HttpRequest AccountRequest() const override;
    HttpRequest ContentRequest(const TCloudItem& item) const override;
    Refusal Explain(const HttpReply& reply) const override;
    QList<TCloudItem> ListItems() override;
    TCloudItem MakeFolder(const QString& parent_id, const QString& name) override;
    TCloudItem Store(const QString& parent_id, UploadSource& file) override;
    void Trash(const TCloudItem& item) override;

    // The API address of an item, or of the root for an empty id.
    [[nodiscard]] QString AddressOf(const QString& id) const;
};

}  // namespace vexlo
