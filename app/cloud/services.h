#pragma once

#include <array>
#include <memory>

#include "platform/cloud/CloudStorage.h"

namespace vexlo {

/// Indexes each of the arrays below.
enum class CloudService { box, dropbox, gdrive, onedrive };

inline constexpr QLatin1StringView cloud_service_names[] = {
    QLatin1StringView("Box"), QLatin1StringView("Dropbox"), QLatin1StringView("GDrive"),
    QLatin1StringView("OneDrive")};

using CloudEndpoints = std::array<CloudEndpoint, 4>;
using CloudStorages = std::array<std::unique_ptr<TCloudStorage>, 4>;

/// Where the real services are.
[[nodiscard]] CloudEndpoints public_endpoints();

/// The names of the four token files, in the order of `CloudService`.
[[nodiscard]] QStringList token_file_names();

/// The four clients, with their token files in `data_folder`. Touches neither disk nor network.
[[nodiscard]] CloudStorages make_storages(const CloudEndpoints& endpoints,
                                          const QString& data_folder, Vault& vault);

}  // namespace vexlo
