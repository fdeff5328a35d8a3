#pragma once

#include "crypto/base/types.h"

namespace vexlo {

/// The encodings behind the format items of the SPECK and Salsa pages. Only the first matches its
/// label, but peers and history records select these items by position, so the order stays.
inline constexpr TConvertType formats_by_position[] = {
    TConvertType::hexa,   TConvertType::base64, TConvertType::base64url,
    TConvertType::base32, TConvertType::base32,
};

}  // namespace vexlo
