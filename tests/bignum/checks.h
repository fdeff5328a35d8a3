#pragma once

#include <array>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/bignum/Operands.h"
#include "tests/support/KernelTest.h"

namespace vexlo::test {

inline const mpz_class record_limit = two_to(bn_max_digits * bn_digit_bits);
inline const bn_number negative_zero = negative(number(0));

inline const auto row_kernels =
    testing::Values(Kernel{"portable", cpu::none}, Kernel{"adx", cpu::bmi2 | cpu::adx});

/// What a routine that must succeed writes over a dirty record.
bn_number result_of(auto routine, const auto&... inputs) {
    bn_number out = dirty();
    EXPECT_EQ(routine(inputs..., &out), status::ok);
    return out;
}

/// The same, and it must be the same when the output is the record of any one input.
template <class... Inputs>
bn_number aliased_result_of(auto routine, const Inputs&... inputs) {
    const bn_number expected = result_of(routine, inputs...);
    for (std::size_t i = 0; i < sizeof...(inputs); ++i) {
        std::array records{inputs...};
        const auto call = [&](const auto&... record) { return routine(record..., &records[i]); };
        EXPECT_EQ(std::apply(call, records), status::ok);
        EXPECT_EQ(records[i], expected) << "written over input " << i;
    }
    return expected;
}

/// The status of a routine that must leave its output alone.
crypto_status refusal_of(auto routine, const auto&... inputs) {
    bn_number out = dirty();
    const crypto_status code = routine(inputs..., &out);
    EXPECT_EQ(out, dirty());
    return code;
}

/// What a routine that must succeed makes of `x` in place.
bn_number changed_by(auto routine, bn_number x, const auto&... arguments) {
    EXPECT_EQ(routine(&x, arguments...), status::ok);
    return x;
}

/// The status of a routine that must leave `x` alone.
crypto_status refusal_to_change(auto routine, const bn_number& x, const auto&... arguments) {
    bn_number copy = x;
    const crypto_status code = routine(&copy, arguments...);
    EXPECT_EQ(copy, x);
    return code;
}

}  // namespace vexlo::test
