#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStandardPaths>
#include <csignal>

#include "app/VexloFileM.h"
#include "app/shell/SystemDialogs.h"

int main(int argc, char** argv) {
    // A file that outgrows the user's limit is a failed write, not the end of the program.
    std::signal(SIGXFSZ, SIG_IGN);

    const QApplication application(argc, argv);
    QApplication::setApplicationName("Vexlo");
    QApplication::setDesktopFileName("vexlo");
    QApplication::addLibraryPath(QApplication::applicationDirPath() + "/../lib/vexlo");

    // Some dark themes leave the hints in empty fields black. Grey can be read on any.
    QPalette hints;
    hints.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    QApplication::setPalette(hints);

    vexlo::Environment environment;
    environment.data_folder = QDir::currentPath();
    environment.home_folder = QDir::homePath();
    environment.config_folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    environment.cloud = vexlo::public_endpoints();

    vexlo::SystemDialogs dialogs;
    vexlo::TVexloFile1 window(environment, dialogs);
    window.show();
    return QApplication::exec();
}
