#pragma once

#include <algorithm>
#include <array>

#include "crypto/base/endian.h"
#include "crypto/base/wipe.h"

namespace vexlo {

/// The incremental core of SHA-1 and SHA-2: it cuts a message into blocks and pads the last
/// (FIPS 180-4, 5.1). `Algorithm` gives `initial_state`, `digest_size` and `Compress`.
/// A copy goes on from the same point. Nothing here allocates or throws.
template <class Algorithm>
class BlockHash {
    using State = std::remove_const_t<decltype(Algorithm::initial_state)>;
    using Word = typename State::value_type;

public:
    static constexpr std::size_t block_size = 16 * sizeof(Word);
    static constexpr std::size_t digest_size = Algorithm::digest_size;

    /// Takes the next piece of the message, of any length.
    void Update(ByteView bytes) {
        const std::size_t held = length_ % block_size;
        length_ += bytes.size();
        if (held > 0) {
            const std::size_t count = std::min(bytes.size(), block_size - held);
            std::copy_n(bytes.data(), count, block_.data() + held);
            if (held + count < block_size) return;
            Algorithm::Compress(state_.data(), block_);
            bytes = bytes.subspan(count);
        }
        const std::size_t whole = bytes.size() - bytes.size() % block_size;
        if (whole > 0) Algorithm::Compress(state_.data(), bytes.first(whole));
        std::ranges::copy(bytes.subspan(whole), block_.data());
    }

    /// Fills `digest`, of at most `digest_size` bytes. The core is spent afterwards.
    void Finish(ByteSpan digest) {
        constexpr std::size_t length_field_size = 2 * sizeof(Word);
        const std::size_t held = length_ % block_size;
        block_[held] = 0x80;
        std::fill(block_.begin() + held + 1, block_.end(), 0);
        if (held >= block_size - length_field_size) {
            Algorithm::Compress(state_.data(), block_);
            block_.fill(0);
        }
        store_be(length_ * 8, &block_[block_size - 8]);
        Algorithm::Compress(state_.data(), block_);

        for (std::size_t i = 0; i < state_.size(); ++i) {
            store_be(state_[i], &block_[i * sizeof(Word)]);
        }
        std::copy_n(block_.data(), digest.size(), digest.data());
    }

private:
    Wiped<State> state_{Algorithm::initial_state};
    Wiped<std::array<std::uint8_t, block_size>> block_;  ///< The start of an unfinished block.
    std::uint64_t length_ = 0;                           ///< In bytes.
};

}  // namespace vexlo
