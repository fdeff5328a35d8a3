/*
 * Implements the arithmetic of `Natural` on rows of limbs in a fixed buffer. Results are built in
 * a fresh `Natural`, so an operand may also be the target of the assignment. Several loops read
 * beyond an operand's width and count on finding zeros there, so code that writes through `Data()`
 * must keep those limbs zero.
 */
#include "bignum/limbs/Natural.h"

#include <algorithm>
#include <bit>

#include "bignum/limbs/Kernel.h"

namespace vexlo::limbs {

Natural Natural::Zero(std::size_t width) {
    Natural zero;
    zero.width_ = width;
    return zero;
}

Natural Natural::Resized(std::size_t width) const {
    Natural result = Zero(width);
    // When the width grows, the extra limbs copied are the zeros above the old width.
    std::copy_n(Data(), width, result.Data());
    return result;
}

Natural Natural::LowBits(std::size_t bits) const {
    const std::size_t whole = bits / limb_bits;
    if (whole >= width_) return *this;
    Natural result = Resized(whole + 1);
    // For 70 bits, this keeps limb 0 and the low 6 bits of limb 1. For 64 the mask is 0, which
    // leaves a leading zero limb.
    result[whole] &= (Limb{1} << bits % limb_bits) - 1;
    return result;
}

std::size_t Natural::BitLength() const {
    const std::size_t width = SignificantWidth();
    return width == 0 ? 0 : width * limb_bits - std::countl_zero(limbs_[width - 1]);
}

std::size_t Natural::SignificantWidth() const {
    std::size_t width = width_;
    while (width > 0 && limbs_[width - 1] == 0) --width;
    return width;
}

Natural operator+(const Natural& a, const Natural& b) {
    const std::size_t width = std::max(a.Width(), b.Width());
    Natural sum = Natural::Zero(width + 1);
    sum[width] = add(a.Data(), b.Data(), width, sum.Data());
    return sum;
}

Natural operator-(const Natural& a, const Natural& b) {
    Natural difference = Natural::Zero(a.Width());
    // The borrow is dropped, and limbs of b above the width of a are not read.
    subtract(a.Data(), b.Data(), a.Width(), difference.Data());
    return difference;
}

Natural operator*(const Natural& a, const Natural& b) {
    if (a.Width() < b.Width()) return b * a;  // Few long rows are faster than many short ones.
    Natural product = Natural::Zero(a.Width() + b.Width());
    best_kernel().multiply(a.Data(), a.Width(), b.Data(), b.Width(), product.Data());
    return product;
}

Natural operator<<(const Natural& a, std::size_t bits) {
    const std::size_t whole = bits / limb_bits;
    const std::size_t rest = bits % limb_bits;
    Natural result = Natural::Zero(a.Width() + whole + (rest != 0));
    Limb below = 0;
    for (std::size_t i = 0; whole + i < result.Width(); ++i) {
        // Joining two limbs first avoids a shift by 64 when `rest` is 0. A shift by 68 skips one
        // limb, then takes the top 4 bits of `below` into each limb. The last round may read the
        // zero above a.
        result[whole + i] = high(join(a[i], below) << rest);
        below = a[i];
    }
    return result;
}

Natural operator>>(const Natural& a, std::size_t bits) {
    // The limit turns a shift beyond the whole number into a result of width 0.
    const std::size_t whole = std::min(bits / limb_bits, a.Width());
    Natural result = Natural::Zero(a.Width() - whole);
    Limb above = 0;
    for (std::size_t i = result.Width(); i-- > 0;) {
        result[i] = low(join(above, a[whole + i]) >> bits % limb_bits);
        above = a[whole + i];
    }
    return result;
}

void swap_if(Limb mask, Natural& a, Natural& b) {
    for (std::size_t i = 0, width = a.Width(); i < width; ++i) ct::swap_if(mask, a[i], b[i]);
}

bool operator<(const Natural& a, const Natural& b) {
    // Starting from the greater width lets numbers of different widths compare by value, as the
    // narrower one reads as zeros.
    for (std::size_t i = std::max(a.Width(), b.Width()); i-- > 0;) {
        if (a[i] != b[i]) return a[i] < b[i];
    }
    return false;
}

Natural distance(const Natural& a, const Natural& b) {
    return a < b ? b - a : a - b;
}

}  // namespace vexlo::limbs
