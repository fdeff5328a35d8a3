#pragma once

#include "crypto/base/status.h"
#include "crypto/base/wipe.h"
#include "crypto/speck_salsa/kernels/salsa_kernels.h"

namespace vexlo {

/// The Salsa20/20 core (Bernstein, 2005), from 64 bytes to 64. `out` may be `in`.
void salsa20_core(const std::uint8_t* in, std::uint8_t* out);

/// The keystream of Vexlo's files: the Salsa20/20 core in a set-up of its own. The constants are
/// "expand 16-byte k" for both key sizes, and a 16-byte key is used twice. For block n, the first
/// counter word is 0 and the second is max(n - 1, 0).
///
/// So blocks 0 and 1 share their keystream, which is a weakness. Stored files depend on it.
class Salsa20 {
public:
    static constexpr std::size_t nonce_size = 8;
    /// Beyond this the counter would wrap.
    static constexpr std::uint64_t max_size = ((std::uint64_t{1} << 32) + 1) * salsa::block_size;

    /// `key` has 16 or 32 bytes, `nonce` has `nonce_size`.
    Salsa20(ByteView key, const std::uint8_t* nonce, std::uint32_t first_block = 0);

    /// Adds the next blocks of the keystream. Only the last piece of a message may end within a
    /// block. One that would pass `max_size` is left alone and gives `status::salsa_bad_length`.
    /// Constant-time.
    [[nodiscard]] crypto_status Crypt(ByteSpan piece);

private:
    Wiped<salsa::State> state_;
    std::uint64_t next_block_;
};

}  // namespace vexlo
