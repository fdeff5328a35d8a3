/*
 * Builds a SPECK cipher for a word size and key, and runs it in place over buffers of blocks.
 * make_speck picks the word size, make checks the key's length and derives the number of rounds,
 * and the constructor expands the key once. After that the object is only read, so encryption,
 * decryption and chaining share the same round keys.
 */
#include "crypto/speck_salsa/speck.h"

#include <array>

#include "crypto/base/endian.h"
#include "crypto/base/wipe.h"

namespace vexlo {
namespace {

// Reached by 64-bit words with a key of four words: 32 + 4 - 2.
constexpr std::size_t max_rounds = 34;

template <unsigned Bits>
class Speck final : public BlockCipher {
public:
    Speck(ByteView key, std::size_t rounds) : rounds_(rounds) {
        // The key schedule is the round function, with the round's number for its key.
        const std::size_t count = key.size() / word_size - 1;
        // make lets through two to four key words, so count is 1 to 3.
        Wiped<std::array<Word, 3>> others;
        for (std::size_t i = 0; i < count; ++i) others[i] = Load(&key[(i + 1) * word_size]);
        Word word = Load(key.data());
        for (std::size_t round = 0, i = 0; round < rounds_; ++round) {
            keys_[round] = word;
            Round(others[i], word, round);
            // With three other words, rounds 0, 3 and 6 work on others[0], each time as the last
            // one left it.
            if (++i == count) i = 0;
        }
    }

    std::size_t BlockSize() const override { return block_size; }

    void Encrypt(ByteSpan blocks) const override { Run<true>(blocks); }
    void Decrypt(ByteSpan blocks) const override { Run<false>(blocks); }

    // Each block needs the ciphertext before it, so this goes one block at a time. The last
    // ciphertext block stays in chain for a following call; with no blocks, chain keeps its value.
    void EncryptChained(std::uint8_t* chain, ByteSpan blocks) const override {
        Word y = Load(chain);
        Word x = Load(chain + word_size);
        for (std::size_t at = 0; at < blocks.size(); at += block_size) {
            y ^= Load(&blocks[at]);
            x ^= Load(&blocks[at + word_size]);
            for (std::size_t round = 0; round < rounds_; ++round) Round(x, y, keys_[round]);
            Store(y, &blocks[at]);
            Store(x, &blocks[at + word_size]);
        }
        Store(y, chain);
        Store(x, chain + word_size);
    }

private:
    using Word = std::conditional_t<Bits <= 32, std::uint32_t, std::uint64_t>;

    static constexpr std::size_t word_size = Bits / 8;
    static constexpr std::size_t block_size = 2 * word_size;
    // Words of 24 bits live in 32, so their mask is 0xFFFFFF; at 32 and 64 bits it covers the full
    // type.
    static constexpr Word mask = ~Word{0} >> (8 * sizeof(Word) - Bits);
    static constexpr unsigned alpha = Bits == 16 ? 7 : 8;
    static constexpr unsigned beta = Bits == 16 ? 2 : 3;

    static Word Load(const std::uint8_t* bytes) {
        Word word = 0;
        std::memcpy(&word, bytes, word_size);
        return reorder<std::endian::little>(word);
    }

    static void Store(Word word, std::uint8_t* bytes) {
        word = reorder<std::endian::little>(word);
        std::memcpy(bytes, &word, word_size);
    }

    // The word must have no bits set above Bits, or the right shift would bring them in.
    static Word RotateLeft(Word word, unsigned by) {
        return (word << by | word >> (Bits - by)) & mask;
    }

    static void Round(Word& x, Word& y, Word key) {
        // A left rotation by Bits - alpha is a right rotation by alpha. The sum can carry past
        // Bits, so it is masked before the key goes in.
        x = ((RotateLeft(x, Bits - alpha) + y) & mask) ^ key;
        y = RotateLeft(y, beta) ^ x;
    }

    static void InverseRound(Word& x, Word& y, Word key) {
        // y is undone first, because recovering x takes the old y.
        y = RotateLeft(y ^ x, Bits - beta);
        x = RotateLeft(((x ^ key) - y) & mask, alpha);
    }

    /// Each step of a round waits for the one before, so several blocks go side by side.
    template <bool Forward, std::size_t Lanes = 4>
    void Run(ByteSpan blocks) const {
        for (; blocks.size() >= Lanes * block_size; blocks = blocks.subspan(Lanes * block_size)) {
            Word x[Lanes];
            Word y[Lanes];
            for (std::size_t lane = 0; lane < Lanes; ++lane) {
                y[lane] = Load(&blocks[lane * block_size]);
                x[lane] = Load(&blocks[lane * block_size + word_size]);
            }
            for (std::size_t round = 0; round < rounds_; ++round) {
                for (std::size_t lane = 0; lane < Lanes; ++lane) {
                    if constexpr (Forward) {
                        Round(x[lane], y[lane], keys_[round]);
                    } else {
                        InverseRound(x[lane], y[lane], keys_[rounds_ - 1 - round]);
                    }
                }
            }
            for (std::size_t lane = 0; lane < Lanes; ++lane) {
                Store(y[lane], &blocks[lane * block_size]);
                Store(x[lane], &blocks[lane * block_size + word_size]);
            }
        }
        // Takes what is left over: six blocks go as one group of four and then two single ones.
        if constexpr (Lanes > 1) Run<Forward, 1>(blocks);
    }

    std::size_t rounds_;
    Wiped<std::array<Word, max_rounds>> keys_;
};

/// Each further key word takes one more round.
template <unsigned Bits>
std::unique_ptr<BlockCipher> make(ByteView key, std::size_t min_words, std::size_t max_words,
                                  std::size_t min_rounds) {
    const std::size_t words = key.size() / (Bits / 8);
    // With 32-bit words, 13 bytes round down to three words, and the product of 12 shows the
    // mismatch.
    if (words * (Bits / 8) != key.size() || words < min_words || words > max_words) return nullptr;
    // Four 32-bit key words give 26 + 4 - 3 = 27 rounds.
    return std::make_unique<Speck<Bits>>(key, min_rounds + words - min_words);
}

}  // namespace

std::unique_ptr<BlockCipher> make_speck(std::size_t word_bits, ByteView key) {
    switch (word_bits) {
        case 16: return make<16>(key, 4, 4, 22);
        case 24: return make<24>(key, 3, 4, 22);
        case 32: return make<32>(key, 3, 4, 26);
        case 48: return make<48>(key, 2, 3, 28);
        case 64: return make<64>(key, 2, 4, 32);
        default: return nullptr;
    }
}

}  // namespace vexlo
