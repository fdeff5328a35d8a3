#include "crypto/hash/sha1.h"

#include "crypto/hash/forms.h"

namespace vexlo {
namespace {

constexpr unsigned rounds = 80;

constexpr std::uint32_t round_constant(unsigned t) {
    constexpr std::uint32_t constants[] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    return constants[t / 20];
}

}  // namespace

// FIPS 180-4, 6.1.3.
void Sha1Algorithm::Compress(std::uint32_t* state, ByteView blocks) {
    for (; !blocks.empty(); blocks = blocks.subspan(Sha1::block_size)) {
        std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        std::uint32_t w[16];  // The last sixteen words of the schedule.
#pragma GCC unroll 80
        for (unsigned t = 0; t < rounds; ++t) {
            std::uint32_t& word = w[t % 16];
            if (t < 16) {
                word = load_be<std::uint32_t>(&blocks[4 * t]);
            } else {
                word = sha1_rotl(w[(t - 3) % 16] ^ w[(t - 8) % 16] ^ w[(t - 14) % 16] ^ word, 1);
            }
            const std::uint32_t next =
                sha1_rotl(a, 5) + sha1_f(b, c, d, t) + e + round_constant(t) + word;
            e = d;
            d = c;
            c = sha1_rotl(b, 30);
            b = a;
            a = next;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

crypto_status sha1_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* output) {
    hashing::digest(Sha1(), {message, length}, {output, Sha1::digest_size});
    return status::ok;
}

void sha1_init_k(std::uint32_t* k) {
    for (unsigned t = 0; t < rounds; ++t) k[t] = round_constant(t);
}

}  // namespace vexlo
