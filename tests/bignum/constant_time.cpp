// Runs under Valgrind, which reports every branch and address that depends on memory marked as
// undefined. The plain exponentiation is the control: it shows that a leak would be seen.

#include <cstdlib>
#include <iostream>
#include <random>

#include <valgrind/memcheck.h>

#include "bignum/bignum.h"
#include "crypto/base/cpu.h"

namespace vexlo {
namespace {

bool use_every_feature = false;

bn_number random_odd(std::uint32_t count) {
    static std::mt19937 engine;
    bn_number x{.count = count};
    for (std::uint32_t i = 0; i < count; ++i) x.digits[i] = engine() | 1;
    return x;
}

/// Lengths are public, so the top digit holds no more than the leading bit.
bn_number secret(std::uint32_t count) {
    bn_number x = random_odd(count);
    x.digits[count - 1] = 1;
    VALGRIND_MAKE_MEM_UNDEFINED(x.digits, (count - 1) * sizeof x.digits[0]);
    return x;
}

bool leaks(decltype(bn_mod_exp) power, const bn_number& x, const bn_number& e) {
    const auto reports_before = VALGRIND_COUNT_ERRORS;
    bn_number out;
    if (power(x, e, random_odd(x.count), &out) != status::ok) std::abort();
    return VALGRIND_COUNT_ERRORS != reports_before;
}

bool expect(bool holds, const char* claim) {
    std::cerr << (holds ? "ok: " : "FAILED: ") << claim << '\n';
    return holds;
}

bool check_kernel() {
    // 31 limbs take every block length of a row; 64 digits are an RSA modulus.
    const bool ladder_leaks = leaks(bn_mod_exp_mont_ct, secret(61), secret(4)) ||
                              leaks(bn_mod_exp_mont_ct, secret(64), secret(4));
    // The exponent stays defined here, because its weight sets the number of passes.
    const bool barrett_leaks = leaks(bn_mod_exp_barrett_ct, secret(61), random_odd(1));
    return expect(!ladder_leaks, "the ladder hides its exponent and its base") &&
           expect(!barrett_leaks, "the Barrett passes hide their operands");
}

}  // namespace

// Stands in for the library's, since Valgrind runs ADX instructions but denies having them.
bool cpu::has(Features) {
    return use_every_feature;
}

}  // namespace vexlo

int main() {
    using namespace vexlo;
    bool passed = check_kernel();
#if defined(__x86_64__)
    use_every_feature = __builtin_cpu_supports("bmi2");
    passed &= check_kernel();
#endif
    passed &= expect(leaks(bn_mod_exp_mont, random_odd(4), secret(2)),
                     "square-and-multiply is reported, just above");
    return passed ? EXIT_SUCCESS : EXIT_FAILURE;
}
