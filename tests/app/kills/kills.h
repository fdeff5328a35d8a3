#pragma once

#include <QStringList>

namespace vexlo::test {

/// Runs one step of kills_test in this process, which another test started, and gives its exit
/// status: "encrypt" or "records", the home, and what the step needs.
int run_step(const QStringList& arguments);

}  // namespace vexlo::test
