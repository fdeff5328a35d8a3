#include "app/cloud/services.h"

#include "app/shell/paths.h"
#include "platform/cloud/CloudBoxNetDrive.h"
#include "platform/cloud/CloudDropBox.h"
#include "platform/cloud/CloudGDrive.h"
#include "platform/cloud/CloudOneDrive.h"

namespace vexlo {

CloudEndpoints public_endpoints() {
    return {TCloudBoxNetDrive::PublicEndpoint(), TCloudDropBox::PublicEndpoint(),
            TCloudGDrive::PublicEndpoint(), TCloudOneDrive::PublicEndpoint()};
}

CloudStorages make_storages(const CloudEndpoints& endpoints, const QString& data_folder,
                            Vault& vault) {
    const auto& [box, dropbox, gdrive, onedrive] = endpoints;
    const auto tokens = [&](const char* file) {
        return TokenFile(join_path(data_folder, file), vault);
    };
    return {
        std::make_unique<TCloudBoxNetDrive>(box, tokens("boxnetdrive.ini")),
        std::make_unique<TCloudDropBox>(dropbox, tokens("dropbox.ini")),
        std::make_unique<TCloudGDrive>(gdrive, tokens("gdrive.ini")),
        std::make_unique<TCloudOneDrive>(onedrive, tokens("skydrive.ini")),
    };
}

}  // namespace vexlo
