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

/// The counter blocks of CTR and GCM count in their last four bytes.
constexpr std::size_t counter_block_size = 16;
constexpr std::size_t counter_offset = 12;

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
    // The cipher counts in the last four bytes; the carry out of them is added here.
    while (!data.empty()) {
        const std::uint64_t blocks_to_wrap =
            (std::uint64_t{1} << 32) - load_be<std::uint32_t>(&counter[counter_offset]);
        cipher.AddCounterKeystream(counter, take(data, blocks_to_wrap * counter_block_size));
        if (load_be<std::uint32_t>(&counter[counter_offset]) != 0) continue;
        const std::uint32_t middle = load_be<std::uint32_t>(&counter[8]) + 1;
        store_be(middle, &counter[8]);
        store_be(load_be<std::uint64_t>(counter) + (middle == 0), counter);
    }
}

void BlockCipher::AddCounterKeystream(std::uint8_t* counter, ByteSpan data) const {
    std::uint32_t count = load_be<std::uint32_t>(&counter[counter_offset]);
    Keystream keystream;
    while (!data.empty()) {
        const ByteSpan batch = take(data, batch_size);
        const ByteSpan blocks(keystream.data(), round_up(batch.size(), counter_block_size));
#pragma GCC unroll 8
        for (std::size_t at = 0; at < blocks.size(); at += counter_block_size) {
            std::memcpy(&blocks[at], counter, counter_offset);
            store_be(count++, &blocks[at + counter_offset]);
        }
        Encrypt(blocks);
        xor_into(batch, keystream.data());
    }
    store_be(count, &counter[counter_offset]);
}

}  // namespace vexlo
