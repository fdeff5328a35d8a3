#pragma once

#include "bignum/limbs/Natural.h"

namespace vexlo::limbs {

struct Division {
    Natural quotient;
    Natural remainder;
};

/// Algorithm D of Knuth's section 4.3.1. The operands must be trimmed and the divisor not zero.
/// The results are trimmed. The time depends on the values.
[[nodiscard]] Division divide(const Natural& dividend, const Natural& divisor);

[[nodiscard]] inline Natural operator%(const Natural& dividend, const Natural& divisor) {
    return divide(dividend, divisor).remainder;
}

}  // namespace vexlo::limbs
