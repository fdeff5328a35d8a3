/*
 * Computes GHASH by tabulating powers of the key once and feeding whole blocks to the kernel that
 * suits the processor.
 */
#include "crypto/aes/Ghash.h"

#include "crypto/base/cpu.h"
#include "crypto/base/masks.h"
#include "crypto/cipher/bytes.h"

namespace vexlo {
namespace {

ghash::Element times_x(const ghash::Element& a) {
    // A mask in place of a branch, as the key is secret: a bit shifted out at the top folds the
    // modulus back in.
    const std::uint64_t overflow = ct::from_top_bit(a.high);
    return {(a.low << 1) ^ (overflow & 1),
            (a.high << 1 | a.low >> 63) ^ (overflow & ghash::modulus_high)};
}

auto best_kernel() {
#if defined(__x86_64__)
    if (cpu::has(cpu::clmul | cpu::vaes)) return ghash::update_vaes;
    if (cpu::has(cpu::clmul)) return ghash::update_x86;
#elif defined(VEXLO_ARMV8_AES_TARGET)
    if (cpu::has(cpu::clmul)) return ghash::update_armv8;
#endif
    return ghash::update_portable;
}

}  // namespace

Ghash::Ghash(const Block& key) {
    powers_.back() = times_x(ghash::load(key.data()));
    // Fills downwards: the last entry is the first power, the one before it the second.
    for (std::size_t i = powers_.size() - 1; i > 0; --i) {
        powers_[i - 1] = ghash::multiply(powers_[i], powers_.back());
    }
}

void Ghash::Update(ByteView data) {
    const auto update = best_kernel();
    update(powers_, sum_, take(data, round_down(data.size(), ghash::block_size)));
    if (data.empty()) return;

    // Padding ends a block, so data split across calls must be split at multiples of 16.
    Wiped<Block> last;
    std::copy(data.begin(), data.end(), last.begin());
    update(powers_, sum_, last);
}

Wiped<Ghash::Block> Ghash::Value() const {
    Wiped<Block> value;
    store_be(sum_.high, &value[0]);
    store_be(sum_.low, &value[8]);
    return value;
}

}  // namespace vexlo
