#pragma once

#include <algorithm>

#include "bignum/limbs/Kernel.h"

/// Builds a `Kernel` around the one loop that is worth tuning for a processor.
namespace vexlo::limbs::schoolbook {

/// Adds a b to the `n` limbs at `sum`, and gives the limb that is carried out.
using Row = Limb(Limb* sum, const Limb* a, std::size_t n, Limb b);

template <Row add_row>
void multiply(const Limb* a, std::size_t a_length, const Limb* b, std::size_t b_length,
              Limb* product) {
    std::fill_n(product, a_length, 0);
    for (std::size_t i = 0; i < b_length; ++i) {
        product[a_length + i] = add_row(product + i, a, a_length, b[i]);
    }
}

/// Forms each product of two different limbs once, then doubles their sum and adds the squares.
template <Row add_row>
void square(const Limb* a, std::size_t n, Limb* product) {
    std::fill_n(product, n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        product[n + i] = add_row(product + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
    }
    Limb carry = 0;
    const auto double_and_add = [&carry](Limb& target, Limb term) {
        Limb column = target << 1;
        Limb next = target >> (limb_bits - 1);
        accumulate(column, term, next);
        accumulate(column, carry, next);
        target = column;
        carry = next;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Wide diagonal = Wide{a[i]} * a[i];
        double_and_add(product[2 * i], low(diagonal));
        double_and_add(product[2 * i + 1], high(diagonal));
    }
}

template <Row add_row>
Limb clear_low_half(Limb* t, const Limb* m, std::size_t n, Limb constant) {
    Limb top = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Limb carry = add_row(t + i, m, n, t[i] * constant);
        const Wide column = Wide{t[n + i]} + carry + top;
        t[n + i] = low(column);
        top = high(column);
    }
    return top;
}

template <Row add_row>
inline constexpr Kernel kernel{multiply<add_row>, square<add_row>, clear_low_half<add_row>};

}  // namespace vexlo::limbs::schoolbook
