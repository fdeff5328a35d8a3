#pragma once

#include <string>

#include <gtest/gtest.h>

#include "crypto/base/cpu.h"

namespace vexlo::test {

struct Kernel {
    const char* name;
    cpu::Features features;
};

/// Runs each test with only the features of one kernel, and skips a kernel that this processor
/// cannot run:
///
///     class Sha256Test : public KernelTest {};
///     INSTANTIATE_TEST_SUITE_P(, Sha256Test, Values(Kernel{"portable", cpu::none}, ...),
///                              KernelTest::Name);
class KernelTest : public testing::TestWithParam<Kernel> {
public:
    static std::string Name(const testing::TestParamInfo<Kernel>& info) { return info.param.name; }

protected:
    void SetUp() override {
        if (!cpu::has(GetParam().features)) {
            GTEST_SKIP() << "This processor cannot run the " << GetParam().name << " kernel";
        }
    }

private:
    cpu::Restriction restriction_{GetParam().features};
};

}  // namespace vexlo::test
