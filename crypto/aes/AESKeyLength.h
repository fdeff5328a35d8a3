#pragma once

#include "crypto/base/Exception.h"

namespace vexlo {

enum class TAESKeyLength : std::uint8_t { kl128, kl192, kl256 };

/// In bytes. Raises `Exception` for a value that is none of the three.
[[nodiscard]] inline std::size_t aes_key_size(TAESKeyLength length) {
    switch (length) {
        case TAESKeyLength::kl128: return 16;
        case TAESKeyLength::kl192: return 24;
        case TAESKeyLength::kl256: return 32;
    }
    throw Exception("Unknown AES key length");
}

}  // namespace vexlo
