#include <QApplication>

#include <gtest/gtest.h>

#include "tests/support/PrivateSession.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const vexlo::test::PrivateSession session;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
