#pragma once

#include <deque>
#include <random>

#include <gtest/gtest.h>

namespace vexlo::test {

/// A fixture that stands in for the system's random devices. ScriptedRandom.cpp defines the
/// readers of random.h, so the linker leaves the library's own out of this test program.
class ScriptedRandom : public testing::Test {
public:
    ScriptedRandom();
    ~ScriptedRandom() override;

    bool Read(std::uint32_t count, std::uint8_t* buffer);

protected:
    /// Starts the seeded bytes and the count of reads afresh.
    void Restart();

    std::deque<std::uint8_t> script_;  ///< Delivered ahead of the seeded bytes.
    int reads_ = 0;
    int failing_read_ = -1;    ///< Counted from 0. The reads after it succeed again.
    int repeating_read_ = -1;  ///< Here the seeded bytes begin a second time.

private:
    std::mt19937 engine_;
};

}  // namespace vexlo::test
