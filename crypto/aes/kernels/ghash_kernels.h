#pragma once

#include <array>

#include "crypto/aes/kernels/armv8.h"
#include "crypto/base/endian.h"
#include "crypto/base/types.h"

/// GHASH numbers its bits backwards. As in RFC 8452, appendix A, the kernels reverse the bytes
/// instead and work modulo x^128 + x^127 + x^126 + x^121 + 1, where the product of a and b is
/// a * b / x^128. A key that is multiplied by x once makes the two agree.
namespace vexlo::ghash {

inline constexpr std::size_t block_size = 16;

/// The terms x^127 + x^126 + x^121 of the modulus, as its upper word.
inline constexpr std::uint64_t modulus_high = 0xC200'0000'0000'0000;

struct Element {
    std::uint64_t low;
    std::uint64_t high;
};

[[nodiscard]] inline Element load(const std::uint8_t* block) {
    return {load_be<std::uint64_t>(block + 8), load_be<std::uint64_t>(block)};
}

/// The key to the powers 32, 31, ... 1: with them as many blocks share one reduction.
using Powers = std::array<Element, 32>;

[[nodiscard]] Element multiply(const Element& a, const Element& b);

/// For each of the whole `blocks`, adds it to `sum` and multiplies by the key.
void update_portable(const Powers& powers, Element& sum, ByteView blocks);

#if defined(__x86_64__)
/// Needs `cpu::clmul`.
void update_x86(const Powers& powers, Element& sum, ByteView blocks);
/// Needs `cpu::clmul` and `cpu::vaes`.
void update_vaes(const Powers& powers, Element& sum, ByteView blocks);
#elif defined(VEXLO_ARMV8_AES_TARGET)
/// Needs `cpu::clmul`.
void update_armv8(const Powers& powers, Element& sum, ByteView blocks);
#endif

}  // namespace vexlo::ghash
