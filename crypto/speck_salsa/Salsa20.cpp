/*
 * Applies the keystream to data in place, through the widest kernel that the processor offers. The
 * constructor fills the state once and `Crypt` then changes only its counter word, so the pieces
 * of a message must come in order.
 */
#include "crypto/speck_salsa/Salsa20.h"

#include "crypto/base/cpu.h"
#include "crypto/base/endian.h"
#include "crypto/cipher/bytes.h"

namespace vexlo {
namespace {

void load_words(const std::uint8_t* bytes, std::size_t count, std::uint32_t* words) {
    for (std::size_t i = 0; i < count; ++i) words[i] = load_le<std::uint32_t>(bytes + 4 * i);
}

void crypt(const salsa::State& state, ByteSpan data) {
#if defined(__x86_64__)
    if (cpu::has(cpu::avx512)) return salsa::crypt_avx512(state, data);
    if (cpu::has(cpu::avx2)) return salsa::crypt_avx2(state, data);
#endif
    salsa::crypt_portable(state, data);
}

}  // namespace

void salsa20_core(const std::uint8_t* in, std::uint8_t* out) {
    Wiped<salsa::State> state;
    load_words(in, state.size(), state.data());
    // `in` has been loaded by now, so clearing `out` is harmless even if they are the same buffer.
    // Keystream added to zeros is the core's bare output.
    std::fill_n(out, salsa::block_size, 0);
    crypt(state, {out, salsa::block_size});
}

Salsa20::Salsa20(ByteView key, const std::uint8_t* nonce, std::uint32_t first_block)
    : next_block_(first_block) {
    constexpr std::uint8_t constants[] = "expand 16-byte k";
    // The constants land on the diagonal of the 4 by 4 state: words 0, 5, 10 and 15.
    for (std::size_t i = 0; i < 4; ++i) load_words(&constants[4 * i], 1, &state_[5 * i]);
    load_words(key.first(16).data(), 4, &state_[1]);
    load_words(key.last(16).data(), 4, &state_[11]);
    load_words(nonce, 2, &state_[6]);
}

crypto_status Salsa20::Crypt(ByteSpan piece) {
    if (piece.size() > max_size - next_block_ * salsa::block_size) return status::salsa_bad_length;
    if (next_block_ == 0 && !piece.empty()) {
        crypt(state_, take(piece, salsa::block_size));
        next_block_ = 1;
    }
    if (piece.empty()) return status::ok;

    state_[salsa::counter_word] = next_block_ - 1;
    crypt(state_, piece);
    // A partial block counts as a whole one: 100 bytes advance by 2.
    next_block_ += round_up(piece.size(), salsa::block_size) / salsa::block_size;
    return status::ok;
}

}  // namespace vexlo
