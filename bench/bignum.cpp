/*
 * Races the bignum functions against their GMP counterparts on random operands. Each benchmark
 * draws its operands with GMP and converts them before the race, so neither step is timed. The
 * batched calls go through one helper, and the reported milliseconds are for a whole batch. Powers
 * and the two-operand functions then compare the last results of both sides, outside the timing.
 */
#include "bench/race.h"
#include "tests/bignum/numbers.h"

namespace vexlo::bench {
namespace {

using test::number;

/// Odd, and exactly `bits` long.
mpz_class random_value(std::int64_t bits) {
    // One generator with its default seed serves all calls, so a run with the same benchmarks
    // draws the same operands. Setting the top bit fixes the length and setting the lowest makes
    // the value odd: for 4 bits, 0010 becomes 1011.
    static gmp_randclass source(gmp_randinit_default);
    return source.get_z_bits(bits) | test::two_to(bits - 1) | 1;
}

/// Races `repeats` calls of each side, for work too short to time alone.
void race_gmp(benchmark::State& state, int repeats, const auto& ours, const auto& gmp) {
    race(
        state,
        [&] {
            // Our side returns its status, which is consumed so that the calls cannot be optimized
            // away.
            for (int i = 0; i < repeats; ++i) benchmark::DoNotOptimize(ours());
        },
        "gmp",
        [&] {
            for (int i = 0; i < repeats; ++i) gmp();
        });
}

void power(benchmark::State& state, decltype(bn_mod_exp) ours, decltype(mpz_powm) gmp) {
    // One bit shorter than the modulus, whose top bit is set, so the base is already reduced: at
    // 512 bits, x < 2^511 <= m.
    const mpz_class x = random_value(state.range(0) - 1);
    const mpz_class e = random_value(state.range(0));
    // It must be odd, because mpz_powm_sec accepts no even modulus.
    const mpz_class m = random_value(state.range(0));
    const bn_number our_x = number(x), our_e = number(e), our_m = number(m);
    bn_number our_result;
    mpz_class result;
    race_gmp(
        state, 1, [&] { return ours(our_x, our_e, our_m, &our_result); },
        [&] { gmp(result.get_mpz_t(), x.get_mpz_t(), e.get_mpz_t(), m.get_mpz_t()); });
    if (our_result != number(result)) state.SkipWithError("the powers differ");
}

/// A number of twice the given bits with one of those bits.
void binary(benchmark::State& state, decltype(bn_mul) ours, decltype(mpz_mul) gmp) {
    // For an argument of 1024 this is 2048 bits against 1024, the shape of a product about to be
    // reduced by its modulus.
    const mpz_class a = random_value(2 * state.range(0));
    const mpz_class b = random_value(state.range(0));
    const bn_number our_a = number(a), our_b = number(b);
    bn_number our_result;
    mpz_class result;
    race_gmp(
        state, 100, [&] { return ours(our_a, our_b, &our_result); },
        [&] { gmp(result.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t()); });
    if (our_result != number(result)) state.SkipWithError("the results differ");
}

void remainder_by_word(benchmark::State& state) {
    const mpz_class x = random_value(state.range(0));
    const bn_number our_x = number(x);
    std::uint32_t remainder = 0;
    // GMP hands back the remainder only as a return value, so that call needs its result consumed
    // too.
    race_gmp(
        state, 1000, [&] { return bn_mod_u32(our_x, 59359, &remainder); },
        [&] { benchmark::DoNotOptimize(mpz_fdiv_ui(x.get_mpz_t(), 59359)); });
}

// The range doubles from 512, giving 512, 1024, 2048 and 4096 bits.
BENCHMARK_CAPTURE(power, plain, bn_mod_exp, mpz_powm)
    ->Name("bn_mod_exp")
    ->RangeMultiplier(2)
    ->Range(512, 4096);
BENCHMARK_CAPTURE(power, constant_time, bn_mod_exp_ct, mpz_powm_sec)
    ->Name("bn_mod_exp_ct")
    ->RangeMultiplier(2)
    ->Range(512, 4096);
BENCHMARK_CAPTURE(binary, product, bn_mul, mpz_mul)->Name("bn_mul")->Arg(1024);
BENCHMARK_CAPTURE(binary, remainder, bn_mod, mpz_mod)->Name("bn_mod")->Arg(1024);
BENCHMARK_CAPTURE(binary, gcd, bn_gcd_lehmer, mpz_gcd)->Name("bn_gcd_lehmer")->Arg(1024);
BENCHMARK(remainder_by_word)->Name("bn_mod_u32")->Arg(1024);

}  // namespace
}  // namespace vexlo::bench
