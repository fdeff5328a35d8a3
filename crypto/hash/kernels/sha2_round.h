#pragma once

#include <array>

#include "crypto/hash/sha2_functions.h"

namespace vexlo::sha2 {

/// Round `t` of FIPS 180-4, 6.2.2 and 6.4.2, where `input` is K[t] + W[t]. The eight variables
/// stay where they are and their names move on, so in an unrolled loop nothing is copied.
template <class Word>
[[gnu::always_inline]] inline void round(std::array<Word, 8>& variables, unsigned t, Word input) {
    const Word a = variables[(0 - t) % 8], b = variables[(1 - t) % 8], c = variables[(2 - t) % 8];
    const Word e = variables[(4 - t) % 8], f = variables[(5 - t) % 8], g = variables[(6 - t) % 8];
    Word& d = variables[(3 - t) % 8];
    Word& h = variables[(7 - t) % 8];

    const Word t1 = h + input + ch(e, f, g) + big_sigma1(e);
    d += t1;
    h = t1 + maj(a, b, c) + big_sigma0(a);
}

}  // namespace vexlo::sha2
