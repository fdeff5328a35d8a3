#pragma once

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <gmock/gmock.h>

#include "app/Environment.h"
#include "app/shell/Dialogs.h"
#include "app/shell/Memo.h"
#include "app/shell/PictureView.h"
#include "tests/support/LoopbackNetwork.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"
#include "tests/support/qt_printers.h"

namespace vexlo::test {

/// Dialogs that never open: a test sets the answers beforehand and reads what was said.
struct ScriptedDialogs : Dialogs {
    /// A test's home has no keychain, so the program says, once, where it keeps its sealing key.
    static constexpr auto key_file_notice = "No system keychain took the key";

    void Tell(Tone /*tone*/, const QString& message) override {
        (message.startsWith(key_file_notice) ? key_notices : told) << message;
    }
    bool Ask(Tone tone, const QString& question) override {
        asked << question;
        if (while_asking) while_asking();
        return real_questions ? real_questions->Ask(tone, question) : yes;
    }
    std::optional<QString> AskText(const QString&, const QString&) override { return text; }
    std::optional<QColor> ChooseColor(const QColor&) override { return color; }
    QString ChooseFolder(const QString&) override { return paths.value(0); }
    QStringList ChooseFiles(const QString&) override { return paths; }
    QString ChooseSavePath(const QString& proposal, const QString&, int) override {
        proposed = proposal;
        return paths.value(0);
    }

    QStringList told, asked, key_notices;
    QString proposed;

    bool yes = true;
    std::function<void()> while_asking;
    /// Where set, asks these in place of answering `yes`.
    Dialogs* real_questions = nullptr;
    std::optional<QString> text;
    std::optional<QColor> color;
    QStringList paths;
};

/// The whole program in a home of its own, worked through its widgets as a user would: a control
/// is named, its tab is brought up, and it must be visible and enabled.
class Program {
public:
    Program();
    /// Programs that are given one network can find each other.
    explicit Program(const LoopbackNetwork& network);
    /// In a home that outlasts it, for processes that start one after another.
    explicit Program(const std::filesystem::path& kept_home);
    /// Fails the test if a message box came up that the test did not read.
    ~Program();

    /// Closes the window, runs `meanwhile`, and opens a new window on the same folders.
    void Restart(const std::function<void()>& meanwhile = {});
    void Quit();

    [[nodiscard]] QWidget& window() const { return *window_; }

    template <class Control = QWidget>
    [[nodiscard]] Control* Find(const QString& name, const QWidget* within = nullptr) const {
        auto* control = (within ? within : window_.get())->findChild<Control*>(name);
        if (!control) throw std::runtime_error("No such control: " + name.toStdString());
        return control;
    }

    /// Brings up the tabs that hold a control.
    QWidget* Reveal(const QString& name);
    void Click(const QString& name);
    void DoubleClick(const QString& name);
    void ClickRow(const QString& list, int row);
    void Type(const QString& name, const QString& text);
    void Choose(const QString& combo_box, const QString& item);
    /// Clicks `button` and picks `paths` in the dialog that it opens.
    void Pick(const QString& button, const QStringList& paths);

    /// What a field, memo, label or combo box shows.
    [[nodiscard]] QString Shows(const QString& name) const;
    [[nodiscard]] QString Status() const { return Shows("Label1"); }
    [[nodiscard]] bool HasFocus(const QString& name) const;
    /// The caption of the Encrypt page that is on screen; empty on another tab.
    [[nodiscard]] QString Page() const;
    /// The message boxes since the last call, one to a line.
    [[nodiscard]] QString Told();

    /// Fills the key and plain-file fields of a cipher page and presses Encrypt.
    void EncryptFile(const QString& prefix, const QString& source);

    /// Paths in the home and in the data folder.
    [[nodiscard]] QString Home(const QString& name) const;
    [[nodiscard]] QString Data(const QString& name) const;
    /// Writes a file in the home folder and gives its path.
    QString Write(const QString& name, const QByteArray& content) const;

    TemporaryFolder home;  ///< Unless the home is kept.
    ScriptedDialogs dialogs;
    Environment environment;

private:
    Program(const std::filesystem::path* kept_home, const LoopbackNetwork& network);
    void Start();

    std::unique_ptr<QWidget> window_;
};

/// The controls of the AES page and its siblings begin with these.
inline const QStringList cipher_prefixes = {"AE", "AEG", "SPK", "SAL"};

[[nodiscard]] QString key_field(const QString& prefix);

/// The content of a file, or "(missing)".
[[nodiscard]] QByteArray content_of(const QString& path);

/// Runs the event loop until `condition` holds, and fails the test if it never does.
void wait_until(const std::function<bool()>& condition);

}  // namespace vexlo::test
