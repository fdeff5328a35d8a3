#pragma once

#include <QString>

#include "app/cloud/services.h"
#include "platform/tethering/TetheringSettings.h"

namespace vexlo {

/// Where the program finds itself. Tests give each window one of its own.
struct Environment {
    /// This user's, from the system's settings, with the current folder as the data folder.
    [[nodiscard]] static Environment OfThisUser();

    QString data_folder;
    QString home_folder;
    /// Where the exchange folders go.
    QString download_folder;
    QString config_folder;
    TetheringSettings network;
    CloudEndpoints cloud;
};

}  // namespace vexlo
