#include "bignum/gcd.h"

#include <utility>

#include "bignum/limbs/long_division.h"
#include "bignum/limbs/records.h"

namespace vexlo {

using namespace limbs;

namespace {

/// Takes x and y to the number `of_x` * x + `of_y` * y. The two never have the same sign.
struct Cofactors {
    std::int64_t of_x;
    std::int64_t of_y;

    [[nodiscard]] Natural Apply(const Natural& x, const Natural& y) const {
        return distance(x * Natural(magnitude(of_x)), y * Natural(magnitude(of_y))).Trimmed();
    }
};

/// Few enough that a lead plus a cofactor fits a signed word.
constexpr std::size_t lead_bits = 62;

/// Runs Euclid's algorithm on the leading bits of x >= y for as long as its quotients are sure to
/// be those of the whole numbers (HAC 14.57). Gives the two remainders that it arrives at.
std::pair<Cofactors, Cofactors> simulate_steps(const Natural& x, const Natural& y) {
    const std::size_t dropped = x.BitLength() - lead_bits;
    auto u = static_cast<std::int64_t>((x >> dropped)[0]);
    auto v = static_cast<std::int64_t>((y >> dropped)[0]);
    Cofactors first{1, 0};
    Cofactors second{0, 1};
    while (v + second.of_x != 0 && v + second.of_y != 0) {
        const std::int64_t q = (u + first.of_x) / (v + second.of_x);
        if (q != (u + first.of_y) / (v + second.of_y)) break;
        first = std::exchange(second, {first.of_x - q * second.of_x, first.of_y - q * second.of_y});
        u = std::exchange(v, u - q * v);
    }
    return {first, second};
}

Natural lehmer_gcd(Natural x, Natural y) {
    if (x < y) std::swap(x, y);
    while (y.Width() > 1) {
        const auto [first, second] = simulate_steps(x, y);
        if (first.of_y == 0) {
            x = std::exchange(y, x % y);
        } else {
            const Natural next_x = first.Apply(x, y);
            y = second.Apply(x, y);
            x = next_x;
        }
    }
    while (!y.IsZero()) x = std::exchange(y, x % y);
    return x;
}

/// The cofactors alternate in sign from pass to pass, so only their magnitudes are carried.
struct Bezout {
    Natural gcd;
    Natural x{1};
    Natural y;
    bool odd_passes = false;  ///< Then x <= 0 <= y; otherwise y <= 0 <= x.
};

Bezout extended_euclid(const Natural& a, Natural b) {
    Bezout result;
    result.gcd = a;
    Natural next_x;
    Natural next_y(1);
    while (!b.IsZero()) {
        const auto [quotient, remainder] = divide(result.gcd, b);
        result.gcd = std::exchange(b, remainder);
        result.x = std::exchange(next_x, (result.x + quotient * next_x).Trimmed());
        result.y = std::exchange(next_y, (result.y + quotient * next_y).Trimmed());
        result.odd_passes = !result.odd_passes;
    }
    return result;
}

}  // namespace

crypto_status bn_gcd_lehmer(const bn_number& a, const bn_number& b, bn_number* out) {
    return store(lehmer_gcd(load(a), load(b)), out);
}

crypto_status bn_ext_euclid(const bn_number& a, const bn_number& b, bn_number* g, bn_number* x,
                            bn_number* y) {
    if (!g || !x || !y) return status::null_pointer;
    const Bezout result = extended_euclid(load(a), load(b));
    if (bn_is_zero(b)) {
        update(result.x, x);
        update(result.y, y);
    } else {
        store(result.x, x, result.odd_passes && !result.x.IsZero());
        store(result.y, y, !result.odd_passes);
    }
    return store(result.gcd, g);
}

crypto_status bn_mod_inverse(const bn_number& a, const bn_number& m, bn_number* out) {
    const Natural value = load(a);
    const Natural modulus = load(m);
    if (lehmer_gcd(value, modulus).BitLength() != 1) return status::not_invertible;
    const Bezout result = extended_euclid(value, modulus);
    const bool negative = result.odd_passes != (a.sign != 0) && !result.x.IsZero();
    return store(negative ? distance(modulus, result.x) : result.x, out);
}

crypto_status bn_egcd_i64(std::uint64_t a, std::uint64_t b, std::uint64_t* g, std::int64_t* x,
                          std::int64_t* y) {
    if (!g || !x || !y) return status::null_pointer;
    // Unsigned, because the last pair, which is never used, may not fit a signed word.
    std::uint64_t of_a = 1, next_of_a = 0;
    std::uint64_t of_b = 0, next_of_b = 1;
    while (b != 0) {
        const std::uint64_t q = a / b;
        a = std::exchange(b, a % b);
        of_a = std::exchange(next_of_a, of_a - q * next_of_a);
        of_b = std::exchange(next_of_b, of_b - q * next_of_b);
    }
    *g = a;
    *x = static_cast<std::int64_t>(of_a);
    *y = static_cast<std::int64_t>(of_b);
    return status::ok;
}

crypto_status bn_mod_inverse_i64(std::uint64_t a, std::uint64_t n, std::int64_t* inv) {
    std::uint64_t gcd = 0;
    std::int64_t of_n = 0;
    return bn_egcd_i64(a, n, &gcd, inv, &of_n);
}

}  // namespace vexlo
