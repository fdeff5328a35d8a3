#include "app/Environment.h"

#include <QDir>
#include <QStandardPaths>

namespace vexlo {

Environment Environment::OfThisUser() {
    Environment environment;
    environment.data_folder = QDir::currentPath();
    environment.home_folder = QDir::homePath();
    // The desktop's own download folder, whatever its name in the user's language: ~/Downloads
    // unless the user's folder settings name another.
    environment.download_folder =
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    environment.config_folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    environment.cloud = public_endpoints();
    return environment;
}

}  // namespace vexlo
