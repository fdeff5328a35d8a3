#include "bignum/montgomery.h"

#include "bignum/limbs/MontgomeryModulus.h"
#include "bignum/limbs/long_division.h"
#include "bignum/limbs/records.h"

namespace vexlo {

using namespace limbs;

crypto_status bn_mont_mul(const bn_number& x, const bn_number& y, const bn_number& m,
                          std::uint64_t mprime, bn_number* out) {
    constexpr std::uint32_t max_modulus_digits = 269;
    const std::uint32_t k = bn_count_digits(m);
    if (k > max_modulus_digits) return status::modulus_too_long;
    if (k == 0) return bn_init(out, 0);

    const Natural modulus = load(m);
    const std::size_t width = modulus.Width();
    // On limbs R is a whole number of them: for an odd k one digit more, which x makes up for.
    Natural product = (load(x).LowBits(k * bn_digit_bits) << k % 2 * bn_digit_bits).Resized(width);
    Natural factor = load(y);
    if (factor.Width() > width) factor = factor % modulus;

    MontgomeryModulus(modulus, static_cast<std::uint32_t>(mprime))
        .Multiply(product, factor.Resized(width));
    return store(product, out);
}

}  // namespace vexlo
