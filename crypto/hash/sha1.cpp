/*
 * Picks the SHA-1 kernel by what the processor offers, asking again at each call, and builds the
 * one-call digest on it.
 */
#include "crypto/hash/sha1.h"

#include "crypto/base/cpu.h"
#include "crypto/hash/forms.h"
#include "crypto/hash/kernels/sha1_kernels.h"

namespace vexlo {

void Sha1Algorithm::Compress(std::uint32_t* state, ByteView blocks) {
#if defined(__x86_64__)
    if (cpu::has(cpu::sha1)) return sha1::compress_x86(state, blocks);
#endif
    sha1::compress_portable(state, blocks);
}

crypto_status sha1_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* output) {
    hashing::digest(Sha1(), {message, length}, {output, Sha1::digest_size});
    return status::ok;
}

// `k` must have room for 80 words; k[0] to k[19] are all 0x5A827999.
void sha1_init_k(std::uint32_t* k) {
    for (unsigned t = 0; t < sha1_rounds; ++t) k[t] = sha1_constant(t);
}

}  // namespace vexlo
