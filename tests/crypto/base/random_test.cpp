/*
 * Checks that the random readers fill their buffers and report a device they cannot open.
 */
#include "crypto/base/random.h"

#include <cstdlib>
#include <set>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "crypto/base/types.h"

namespace vexlo::test {
namespace {

TEST(Random, FillsTheWholeBuffer) {
    for (const auto reader : {rand_read_dev_random, rand_read_dev_urandom}) {
        Bytes bytes(1 << 20);
        ASSERT_EQ(reader(bytes.size(), bytes.data()), status::ok);
        // Looking only at the tail catches a read that stopped short.
        EXPECT_EQ(std::set(bytes.end() - 20'000, bytes.end()).size(), 256U);
    }
}

TEST(Random, Int31UsesEveryBitButTheSign) {
    std::int32_t seen = 0;
    // One negative draw would set the sign bit in seen for good.
    for (int i = 0; i < 100; ++i) seen |= rand_read_int31();
    EXPECT_EQ(seen, 0x7FFF'FFFF);
}

#ifndef __SANITIZE_ADDRESS__  // The sanitizers need descriptors of their own.
TEST(Random, ADeviceThatDoesNotOpenIsAFailure) {
    const auto draw_without_descriptors = [] {
        // With no descriptors allowed, opening fails. EXPECT_EXIT confines the limit to a child
        // process, whose exit code is the negated status.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_NOFILE, &none);
        std::_Exit(-rand_read_int31());
    };
    EXPECT_EXIT(draw_without_descriptors(), testing::ExitedWithCode(12), "");
}
#endif

}  // namespace
}  // namespace vexlo::test
