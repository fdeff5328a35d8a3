#pragma once

#include <QString>

#include "app/cloud/services.h"
#include "platform/tethering/TetheringSettings.h"

namespace vexlo {

/// Where the program finds itself. Tests give each window one of its own.
struct Environment {
    QString data_folder;
    QString home_folder;
    QString config_folder;
    TetheringSettings network;
    CloudEndpoints cloud;
};

}  // namespace vexlo
