#include "app/shell/Shell.h"

#include "tests/app/Program.h"

namespace vexlo::test {
namespace {

using testing::ElementsAre;

TEST(StatusLine, APassingTextLeavesTheSentenceThatStands) {
    ScriptedDialogs dialogs;
    Shell shell(dialogs);
    QStringList shown;
    QObject::connect(&shell, &Shell::StatusChanged, [&](const QString& text) { shown << text; });
    const QString complaint = "You must Enter or Generate a Key.";

    // A wait inside a handler that succeeds: the complaint comes back, then ends with it.
    shell.SetStatus(complaint, Shell::Sentence::complaint);
    shell.Run([&] {
        shell.ShowPassing("Waiting for the system keychain.");
        shell.ShowPassing({});
    });
    EXPECT_THAT(shown, ElementsAre(complaint, "Waiting for the system keychain.", complaint, ""));
    EXPECT_EQ(shell.Status(), "");

    // What the handler says while it waits is what stays.
    shown.clear();
    shell.Run([&] {
        shell.ShowPassing("Waiting for the system keychain.");
        shell.SetStatus("Encrypted.");
        shell.ShowPassing({});
    });
    EXPECT_THAT(shown, ElementsAre("Waiting for the system keychain.", "Encrypted.", "Encrypted."));
    EXPECT_EQ(shell.Status(), "Encrypted.");
}

}  // namespace
}  // namespace vexlo::test
