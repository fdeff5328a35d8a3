/*
 * Runs the GoogleTest cases while a PrivateSession, built before the Qt application, outlives it.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "tests/support/PrivateSession.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const vexlo::test::PrivateSession session;
    const QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
