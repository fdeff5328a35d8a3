#include "crypto/aes/kernels/ghash_kernels.h"

namespace vexlo::ghash {
namespace {

/// A carry-less product out of ordinary ones, with no table. Each factor is split into four
/// numbers that keep every fourth bit. At most 8 ones meet in a column of their products, so the
/// carries die out in the three bits between.
std::uint64_t carryless_32(std::uint32_t a, std::uint32_t b) {
    constexpr std::uint64_t every_fourth = 0x1111'1111'1111'1111;
    std::uint64_t product = 0;
    for (unsigned column = 0; column < 4; ++column) {
        std::uint64_t sum = 0;
        for (unsigned i = 0; i < 4; ++i) {
            sum ^= (a & every_fourth << i) * (b & every_fourth << (column - i) % 4);
        }
        product |= sum & every_fourth << column;
    }
    return product;
}

/// By Karatsuba's three products, like `multiply`.
Element carryless_64(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t low = carryless_32(a, b);
    const std::uint64_t high = carryless_32(a >> 32, b >> 32);
    const std::uint64_t middle = carryless_32(a ^ a >> 32, b ^ b >> 32) ^ low ^ high;
    return {low ^ middle << 32, high ^ middle >> 32};
}

/// Adds the multiple of the modulus that clears the lowest of three words.
void fold(std::uint64_t lowest, std::uint64_t& next, std::uint64_t& highest) {
    next ^= lowest << 63 ^ lowest << 62 ^ lowest << 57;
    highest ^= lowest ^ lowest >> 1 ^ lowest >> 2 ^ lowest >> 7;
}

}  // namespace

Element multiply(const Element& a, const Element& b) {
    Element low = carryless_64(a.low, b.low);
    Element high = carryless_64(a.high, b.high);
    const Element cross = carryless_64(a.low ^ a.high, b.low ^ b.high);
    const Element middle{cross.low ^ low.low ^ high.low, cross.high ^ low.high ^ high.high};
    low.high ^= middle.low;
    high.low ^= middle.high;

    fold(low.low, low.high, high.low);
    fold(low.high, high.low, high.high);
    return high;
}

void update_portable(const Powers& powers, Element& sum, ByteView blocks) {
    for (std::size_t at = 0; at < blocks.size(); at += block_size) {
        const Element block = load(&blocks[at]);
        sum = multiply({sum.low ^ block.low, sum.high ^ block.high}, powers.back());
    }
}

}  // namespace vexlo::ghash
