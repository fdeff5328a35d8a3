#include "crypto/cipher/modes.h"

#include <array>

#include "crypto/base/endian.h"
#include "crypto/base/wipe.h"
#include "crypto/cipher/bytes.h"

namespace vexlo {
namespace {

/// The modes pass over each batch more than once, so it has to stay in the first-level cache.
/// A multiple of every block size.
constexpr std::size_t batch_size = 3072;

using Keystream = Wiped<std::array<std::uint8_t, batch_size>>;

}  // namespace

void cbc_decrypt(const BlockCipher& cipher, std::uint8_t* iv, ByteSpan blocks) {
    const std::size_t block_size = cipher.BlockSize();
    std::uint8_t previous[BlockCipher::max_block_size + batch_size];
    while (!blocks.empty()) {
        const ByteSpan batch = take(blocks, batch_size);
        std::memcpy(previous, iv, block_size);
        std::memcpy(previous + block_size, batch.data(), batch.size());
        std::memcpy(iv, previous + batch.size(), block_size);
        cipher.Decrypt(batch);
        xor_into(batch, previous);
    }
}

void ofb_crypt(const BlockCipher& cipher, std::uint8_t* iv, ByteSpan data) {
    Keystream keystream;
    while (!data.empty()) {
        const ByteSpan batch = take(data, batch_size);
        // The keystream of OFB is what CBC makes of zeros.
        const ByteSpan blocks(keystream.data(), round_up(batch.size(), cipher.BlockSize()));
        std::memset(blocks.data(), 0, blocks.size());
        cipher.EncryptChained(iv, blocks);
        xor_into(batch, keystream.data());
    }
}

void ctr_crypt(const BlockCipher& cipher, std::uint8_t* counter, ByteSpan data) {
    constexpr std::size_t block_size = 16;
    auto high = load_be<std::uint64_t>(counter);
    auto low = load_be<std::uint64_t>(counter + 8);
    Keystream keystream;
    while (!data.empty()) {
        // A batch ends where the lower half wraps, which keeps the carry out of the inner loop.
        const std::size_t count = std::min<std::uint64_t>(batch_size / block_size - 1, ~low) + 1;
        const ByteSpan batch = take(data, count * block_size);
        const ByteSpan blocks(keystream.data(), round_up(batch.size(), block_size));
#pragma GCC unroll 8
        for (std::size_t at = 0; at < blocks.size(); at += block_size) {
            store_be(high, &blocks[at]);
            store_be(low++, &blocks[at + 8]);
        }
        high += low == 0;
        cipher.Encrypt(blocks);
        xor_into(batch, keystream.data());
    }
    store_be(high, counter);
    store_be(low, counter + 8);
}

}  // namespace vexlo
