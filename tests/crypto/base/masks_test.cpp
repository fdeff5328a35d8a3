/*
 * Compares the mask functions with the ordinary operators for every pair of edge values.
 */
#include "crypto/base/masks.h"

#include <gtest/gtest.h>

namespace vexlo::test {
namespace {

TEST(Masks, AgreeWithTheOperatorsAtTheEdges) {
    // 0 - 0x8000'0001 is 0x7FFF'FFFF, so the top bit of a difference alone does not tell which
    // value is less.
    constexpr std::uint32_t edges[] = {0, 1, 0x7FFF'FFFF, 0x8000'0000, 0x8000'0001, 0xFFFF'FFFF};
    for (const std::uint32_t a : edges) {
        for (const std::uint32_t b : edges) {
            EXPECT_EQ(ct::is_equal(a, b), a == b ? ~0U : 0U);
            EXPECT_EQ(ct::select(ct::is_less(a, b), a, b), std::min(a, b));

            std::uint32_t low = a, high = b;
            ct::swap_if(ct::is_less(b, a), low, high);
            EXPECT_EQ(std::pair(low, high), std::pair(std::min(a, b), std::max(a, b)));
        }
    }
}

}  // namespace
}  // namespace vexlo::test
