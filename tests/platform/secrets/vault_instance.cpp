// One run of a program with a vault. A process stays with the first session bus that it finds, so
// the tests that bring their own keychain work through this.
//
// vault_instance <config folder> <patience in ms> (seal <text> | unseal <hex>)

#include <QCoreApplication>
#include <iostream>

#include "crypto/base/Exception.h"
#include "platform/secrets/Vault.h"

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    if (argc != 5) return 2;
    vexlo::Vault vault(argv[1], std::chrono::milliseconds(std::stoi(argv[2])));
    try {
        const bool seal = std::string_view(argv[3]) == "seal";
        const QByteArray result =
            seal ? vault.Seal(argv[4]).toHex() : vault.Unseal(QByteArray::fromHex(argv[4]));
        std::cout << result.toStdString();
    } catch (const vexlo::Exception& error) {
        std::cout << error.what();
    }
}
