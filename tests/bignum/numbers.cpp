/*
 * Converts between GMP integers and bn_number records, and compares and prints records whole, so
 * tests also see digits beyond the count.
 */
#include "tests/bignum/numbers.h"

#include <algorithm>
#include <stdexcept>

namespace vexlo {

bool operator==(const bn_number& a, const bn_number& b) {
    return std::ranges::equal(a.digits, b.digits) && a.count == b.count && a.sign == b.sign;
}

std::ostream& operator<<(std::ostream& stream, const bn_number& x) {
    // Printing with the record's own count would hide stale digits, and value_of would read past
    // the array for a count above bn_max_digits.
    bn_number all_digits = x;
    all_digits.count = bn_max_digits;
    all_digits.sign = 0;
    return stream << "0x" << test::value_of(all_digits).get_str(16) << ", count " << x.count
                  << ", sign " << int{x.sign};
}

}  // namespace vexlo

namespace vexlo::test {

mpz_class two_to(unsigned bits) {
    return mpz_class(1) << bits;
}

bn_number number(const mpz_class& value) {
    // mpz_export has no bound on what it writes, so this check must come first.
    if (mpz_sizeinbase(value.get_mpz_t(), 2) > bn_max_digits * bn_digit_bits) {
        throw std::length_error("the value does not fit a record");
    }
    bn_number x;
    std::size_t count = 0;
    mpz_export(x.digits, &count, -1, sizeof x.digits[0], 0, 0, value.get_mpz_t());
    x.count = count;
    x.sign = value < 0;
    return x;
}

bn_number number(const mpz_class& value, std::uint32_t count) {
    bn_number x = number(value);
    x.count = count;
    return x;
}

bn_number negative(bn_number x) {
    x.sign = 1;
    return x;
}

mpz_class value_of(const bn_number& x) {
    mpz_class value;
    mpz_import(value.get_mpz_t(), x.count, -1, sizeof x.digits[0], 0, 0, x.digits);
    return x.sign ? -value : value;
}

bn_number dirty() {
    // Gives 0x55555555 in every digit, a full count and sign 1.
    return number(-two_to(bn_max_digits * bn_digit_bits) / 3);
}

}  // namespace vexlo::test
