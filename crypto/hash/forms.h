#pragma once

#include <algorithm>
#include <array>
#include <exception>

#include "crypto/files/FileStream.h"

/// The forms that every hash comes in, written once over its incremental core. A core has
/// `Update(ByteView)` and `Finish(ByteSpan)`; each form fills all of `output`.
namespace vexlo::hashing {

/// `output` may overlap `message`.
template <class Core>
void digest(Core core, ByteView message, ByteSpan output) {
    core.Update(message);
    core.Finish(output);
}

/// False, with `output` untouched, when the file cannot be opened or read to its end.
template <class Core>
[[nodiscard]] bool digest_file(Core core, const char* path, ByteSpan output) {
    try {
        TFileStream file(path);
        Wiped<std::array<std::uint8_t, 32 << 10>> buffer;
        while (const std::size_t count = file.Read(buffer)) core.Update({buffer.data(), count});
    } catch (const std::exception&) {
        return false;
    }
    core.Finish(output);
    return true;
}

inline constexpr std::size_t max_hmac_block_size = 168;

/// HMAC (RFC 2104) over the hash whose digest is as long as `output`, which may overlap the key
/// and the message. A hashed key that is still longer than the block is cut to it.
template <class Core>
void hmac(const Core& fresh, std::size_t block_size, ByteView key, ByteView message,
          ByteSpan output) {
    Wiped<std::array<std::uint8_t, max_hmac_block_size>> storage;
    const ByteSpan block(storage.data(), block_size);
    if (key.size() > block_size) {
        digest(fresh, key, block.first(std::min(output.size(), block_size)));
    } else {
        std::ranges::copy(key, block.begin());
    }

    const auto pass = [&](std::uint8_t mask, ByteView text) {
        for (std::uint8_t& byte : block) byte ^= mask;
        Core core = fresh;
        core.Update(block);
        core.Update(text);
        core.Finish(output);
    };
    constexpr std::uint8_t inner_pad = 0x36;
    constexpr std::uint8_t outer_pad = 0x5C;
    pass(inner_pad, message);
    pass(inner_pad ^ outer_pad, output);
}

}  // namespace vexlo::hashing
