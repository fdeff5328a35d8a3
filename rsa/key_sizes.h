#pragma once

#include <cstdint>

namespace vexlo {

/// A public exponent always takes this many bytes, whatever the size of the key.
inline constexpr std::uint32_t rsa_public_exponent_bytes = 32;

[[nodiscard]] constexpr bool rsa_is_key_size(std::uint32_t keybits) {
    return keybits == 1024 || keybits == 2048 || keybits == 3072 || keybits == 4096;
}

}  // namespace vexlo
