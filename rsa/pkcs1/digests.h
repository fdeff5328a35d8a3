#pragma once

#include <array>

#include "crypto/base/wipe.h"

namespace vexlo {

/// The hash of a PKCS #1 scheme. Any other value means SHA-512.
using hash_id = int;

inline constexpr hash_id hash_sha1 = 0;
inline constexpr hash_id hash_sha256 = 1;
inline constexpr hash_id hash_sha384 = 2;
inline constexpr hash_id hash_sha512 = 3;

namespace pkcs1 {

struct Digest {
    Wiped<std::array<std::uint8_t, 64>> bytes;
    std::size_t size = 0;

    [[nodiscard]] ByteView View() const { return {bytes.data(), size}; }
};

/// hLen.
[[nodiscard]] std::size_t digest_size(hash_id hash);

/// The digest of the pieces, one after another.
[[nodiscard]] Digest digest_of(hash_id hash, std::initializer_list<ByteView> pieces);

/// The digest of a message that is held last byte first.
[[nodiscard]] Digest digest_of_reversed(hash_id hash, ByteView message);

}  // namespace pkcs1
}  // namespace vexlo
