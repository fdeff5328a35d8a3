// One run of a program with a vault. A process stays with the first session bus that it finds, so
// the tests that bring their own keychain work through this.
//
// vault_instance <config folder> <patience in ms> (seal <text> | unseal <hex>) [<linger in ms>]
//
// Lingering, it goes on serving the keychain's late answers after it has printed its result.

#include <QCoreApplication>
#include <QTimer>
#include <iostream>

#include "crypto/base/Exception.h"
#include "platform/secrets/Vault.h"

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    if (argc != 5 && argc != 6) return 2;
    // What the user would be told goes to the standard error.
    const vexlo::Vault::Messages messages{
        [](const QString& status) { std::cerr << "status: " << status.toStdString() << '\n'; },
        [](const QString& notice) { std::cerr << "notice: " << notice.toStdString() << '\n'; }};
    vexlo::Vault vault(argv[1], messages, std::chrono::milliseconds(std::stoi(argv[2])));
    try {
        const bool seal = std::string_view(argv[3]) == "seal";
        const QByteArray result =
            seal ? vault.Seal(argv[4]).toHex() : vault.Unseal(QByteArray::fromHex(argv[4]));
        std::cout << result.toStdString() << std::flush;
    } catch (const vexlo::Exception& error) {
        std::cout << error.what() << std::flush;
    }
    if (argc == 6) {
        QTimer::singleShot(std::stoi(argv[5]), &application, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
}
