#include <QApplication>

#include <gtest/gtest.h>

#include "app/shell/application.h"
#include "tests/app/kills/kills.h"
#include "tests/support/Mounts.h"
#include "tests/support/PrivateSession.h"

/// Read by LeakSanitizer. Qt Multimedia never frees its link to the sound server, nor GLib its
/// table of GStreamer's names, nor the embedded browser its font settings, device watcher and other
/// globals.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {
    return R"(
        leak:libpulse.so
        leak:g_malloc
        leak:libfontconfig.so
        leak:libQt6WebEngineCore.so
        leak:libudev.so
    )";
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // While there is one thread: a test may then mount file systems that only it can see.
    static_cast<void>(vexlo::test::why_no_mounts());
    const vexlo::test::PrivateSession session;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The sign-in window's browser may reach loopback and nothing else.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --proxy-server=127.0.0.1:9");
    vexlo::prepare_application();
    const QApplication application(argc, argv);
    QApplication::addLibraryPath(VEXLO_PLUGINS);
    // A program that a test started, and may kill.
    if (QStringList arguments = QApplication::arguments(); arguments.value(1) == "--step") {
        return vexlo::test::run_step(arguments.mid(2));
    }
    return RUN_ALL_TESTS();
}
