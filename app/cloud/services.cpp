/*
 * Gives the four cloud clients their endpoints and their token files. The three functions all list
 * the services in the order of `CloudService`, since the arrays are matched by position alone: two
 * entries swapped in one of them would still compile, and hand a client another service's endpoint
 * or tokens.
 */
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

QStringList token_file_names() {
    return {"boxnetdrive.ini", "dropbox.ini", "gdrive.ini", "skydrive.ini"};
}

CloudStorages make_storages(const CloudEndpoints& endpoints, const QString& data_folder,
                            Vault& vault) {
    const auto& [box, dropbox, gdrive, onedrive] = endpoints;
    const QStringList names = token_file_names();
    // The enumerator's value is the index: `gdrive` is 2, and so gets "gdrive.ini" in
    // `data_folder`.
    const auto tokens = [&](CloudService service) {
        return TokenFile(join_path(data_folder, names[static_cast<int>(service)]), vault);
    };
    return {
        std::make_unique<TCloudBoxNetDrive>(box, tokens(CloudService::box)),
        std::make_unique<TCloudDropBox>(dropbox, tokens(CloudService::dropbox)),
        std::make_unique<TCloudGDrive>(gdrive, tokens(CloudService::gdrive)),
        std::make_unique<TCloudOneDrive>(onedrive, tokens(CloudService::onedrive)),
    };
}

}  // namespace vexlo
