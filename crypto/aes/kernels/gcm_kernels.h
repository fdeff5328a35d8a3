#pragma once

#include "crypto/aes/kernels/aes_kernels.h"
#include "crypto/aes/kernels/ghash_kernels.h"

/// Kernels that run both passes of GCM at once, so that the AES and the multiplier units work side
/// by side. Each takes the whole groups of eight blocks at the start of `data`: it adds the
/// keystream of the counter blocks from `counter` on, as `BlockCipher::AddCounterKeystream` does,
/// and takes the ciphertext into `sum`. Gives the bytes that are left, fewer than a group.
namespace vexlo::gcm {

#if defined(__x86_64__)
/// Need `cpu::aes` and `cpu::clmul`.
[[nodiscard]] ByteSpan encrypt_x86(const aes::Schedule& keys, const ghash::Powers& powers,
                                   ghash::Element& sum, std::uint8_t* counter, ByteSpan data);
[[nodiscard]] ByteSpan decrypt_x86(const aes::Schedule& keys, const ghash::Powers& powers,
                                   ghash::Element& sum, std::uint8_t* counter, ByteSpan data);
#endif

}  // namespace vexlo::gcm
