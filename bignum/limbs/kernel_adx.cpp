#include "bignum/limbs/Kernel.h"
#include "bignum/limbs/schoolbook.h"

#if defined(__x86_64__)

namespace vexlo::limbs {
namespace {

/// A row of fixed length with a carry in. MULX leaves the flags alone, so two chains of additions
/// run side by side: the high halves through the carry flag, the old sum through the overflow flag.
/// Compilers do not keep the chains apart when given the intrinsics.
template <std::size_t Length>
[[gnu::always_inline]] inline void add_block(Limb*& sum, const Limb*& a, Limb b, Limb& carry) {
    Limb lower, upper, zero;
    asm volatile(
        R"(
        xor %k[zero], %k[zero]
        .set .Loffset, 0
        .rept %c[length]
            mulx .Loffset(%[a]), %[lower], %[upper]
            adcx %[carry], %[lower]
            adox .Loffset(%[sum]), %[lower]
            mov %[lower], .Loffset(%[sum])
            mov %[upper], %[carry]
            .set .Loffset, .Loffset + 8
        .endr
        adcx %[zero], %[carry]
        adox %[zero], %[carry])"
        : [carry] "+&r"(carry), [lower] "=&r"(lower), [upper] "=&r"(upper), [zero] "=&r"(zero)
        : [sum] "r"(sum), [a] "r"(a), "d"(b), [length] "i"(Length)
        : "cc", "memory");
    sum += Length;
    a += Length;
}

[[gnu::always_inline]] inline Limb adx_row(Limb* sum, const Limb* a, std::size_t n, Limb b) {
    Limb carry = 0;
    for (; n >= 16; n -= 16) add_block<16>(sum, a, b, carry);
    if (n & 8) add_block<8>(sum, a, b, carry);
    if (n & 4) add_block<4>(sum, a, b, carry);
    if (n & 2) add_block<2>(sum, a, b, carry);
    if (n & 1) add_block<1>(sum, a, b, carry);
    return carry;
}

}  // namespace

constinit const Kernel adx_kernel = schoolbook::kernel<adx_row>;

}  // namespace vexlo::limbs

#endif
