#pragma once

#include <concepts>
#include <limits>

#include "crypto/base/types.h"

/// Decisions about secrets, made with no branch and no address that depends on them.
/// A mask is a word of all ones (true) or all zeros (false).
namespace vexlo::ct {

template <class T>
concept Word = std::unsigned_integral<T> && sizeof(T) >= sizeof(unsigned);

/// Hides a value from the optimiser, which would turn a mask back into a branch.
template <Word T>
[[nodiscard]] inline T barrier(T value) {
    asm("" : "+r"(value));
    return value;
}

/// The mask of the lowest bit.
template <Word T>
[[nodiscard]] inline T from_bit(T bit) {
    return barrier<T>(T{0} - (bit & 1));
}

template <Word T>
[[nodiscard]] inline T from_top_bit(T value) {
    return from_bit<T>(value >> (std::numeric_limits<T>::digits - 1));
}

template <Word T>
[[nodiscard]] inline T is_zero(T value) {
    return from_top_bit<T>(~value & (value - 1));
}

template <Word T>
[[nodiscard]] inline T is_equal(T a, T b) {
    return is_zero<T>(a ^ b);
}

template <Word T>
[[nodiscard]] inline T is_less(T a, T b) {
    return from_top_bit<T>((~a & b) | (~(a ^ b) & (a - b)));
}

template <Word T>
[[nodiscard]] inline T select(T mask, T if_set, T if_clear) {
    return if_clear ^ (mask & (if_set ^ if_clear));
}

template <Word T>
inline void swap_if(T mask, T& a, T& b) {
    const T difference = mask & (a ^ b);
    a ^= difference;
    b ^= difference;
}

/// Takes the same time wherever the bytes differ. The lengths are not secret.
[[nodiscard]] inline bool equal(ByteView a, ByteView b) {
    if (a.size() != b.size()) return false;
    unsigned difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference = barrier(difference | (a[i] ^ b[i]));
    return difference == 0;
}

}  // namespace vexlo::ct
