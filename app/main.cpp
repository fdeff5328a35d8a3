#include <QApplication>
#include <QPalette>
#include <csignal>

#include "app/VexloFileM.h"
#include "app/shell/SystemDialogs.h"
#include "app/shell/application.h"

int main(int argc, char** argv) {
    // A file that outgrows the user's limit is a failed write, not the end of the program.
    std::signal(SIGXFSZ, SIG_IGN);

    vexlo::prepare_application();
    const QApplication application(argc, argv);
    QApplication::setApplicationName("Vexlo");
    QApplication::setDesktopFileName("vexlo");
    QApplication::addLibraryPath(QApplication::applicationDirPath() + "/../lib/vexlo");

    // Some dark themes leave the hints in empty fields black. Grey can be read on any.
    QPalette hints;
    hints.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    QApplication::setPalette(hints);

    vexlo::SystemDialogs dialogs;
    vexlo::TVexloFile1 window(vexlo::Environment::OfThisUser(), dialogs);
    window.show();
    return QApplication::exec();
}
