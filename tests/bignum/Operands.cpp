/*
 * Draws test numbers from one engine with the default seed, so a run repeats itself as long as the
 * order of draws stays the same.
 */
#include "tests/bignum/Operands.h"

#include <algorithm>

namespace vexlo::test {

std::uint32_t Operands::Between(std::uint32_t least, std::uint32_t most) {
    // The range must be smaller than all 32-bit values, whose number would wrap to 0.
    return least + engine_() % (most - least + 1);
}

mpz_class Operands::Exactly(std::uint32_t digits) {
    constexpr std::uint32_t awkward[] = {0, 0xFFFFFFFF, 1, 0x80000000};
    // Drawn once per number: at 1 the digits are only 0 or 2^32 - 1, while at 6 three choices in
    // seven are random.
    const std::uint32_t last_choice = Between(1, 6);
    bn_number x{.count = digits};
    for (std::uint32_t i = 0; i < digits; ++i) {
        const std::uint32_t choice = Between(0, last_choice);
        x.digits[i] = choice < std::size(awkward) ? awkward[choice] : engine_();
    }
    // Keeps the length exact when the top digit came out 0.
    if (digits > 0 && x.digits[digits - 1] == 0) x.digits[digits - 1] = 1;
    return value_of(x);
}

mpz_class Operands::UpTo(std::uint32_t digits) {
    return Exactly(Between(0, Between(0, 1) ? digits : std::min(digits, 8U)));
}

mpz_class Operands::SignedUpTo(std::uint32_t digits) {
    const mpz_class value = UpTo(digits);
    return Between(0, 1) ? value : -value;
}

bn_number Operands::Padded(const mpz_class& value) {
    return number(value, std::min(number(value).count + Between(0, 3), bn_max_digits));
}

}  // namespace vexlo::test
