/*
 * Works the program's main window with simulated clicks and reads back what it shows. The
 * constructors end in one that fills `environment` and then has Start open a window on it. Actions
 * go through Reveal, which turns the tabs to the control, while Shows and HasFocus only look it
 * up, so they also reach controls on hidden pages. Messages gather in `dialogs` until Told takes
 * them.
 */
#include "tests/app/Program.h"

#include <QLabel>
#include <QLineEdit>

#include "app/VexloFileM.h"

namespace vexlo::test {

Program::Program() : Program(LoopbackNetwork()) {}

Program::Program(const LoopbackNetwork& network) : Program(nullptr, network) {}

Program::Program(const std::filesystem::path& kept_home) : Program(&kept_home, LoopbackNetwork()) {}

Program::Program(const std::filesystem::path* kept_home, const LoopbackNetwork& network) {
    environment.home_folder = from_path(kept_home ? *kept_home : home.path());
    // Home joins names to `environment.home_folder`, so that folder must be set first.
    environment.data_folder = Home("Vexlo");
    environment.download_folder = Home("Downloads");
    environment.config_folder = Home(".config/Vexlo");
    environment.network = network.Settings();
    QDir().mkpath(environment.data_folder);
    Start();
}

Program::~Program() {
    EXPECT_EQ(Told(), "");
    // An override cursor still set here means that some operation did not restore it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

void Program::Start() {
    window_ = std::make_unique<TVexloFile1>(environment, dialogs);
    window_->show();
    QApplication::processEvents();
}

// Leaves `window_` empty, so no control may be looked up until Start has run again.
void Program::Quit() {
    window_->close();
    window_.reset();
}

void Program::Restart(const std::function<void()>& meanwhile) {
    Quit();
    if (meanwhile) meanwhile();
    Start();
}

QWidget* Program::Reveal(const QString& name) {
    window_->activateWindow();
    // Activation arrives through the event loop, and keyboard focus needs an active window.
    wait_until([this] { return window_->isActiveWindow(); });

    QWidget* control = Find(name);
    // Tab widgets can be nested, so the walk goes on up to the window and turns each one to the
    // page that holds the control.
    for (QWidget* holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
        auto* tabs = qobject_cast<QTabWidget*>(holder);
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(control)) tabs->setCurrentIndex(i);
        }
    }
    EXPECT_TRUE(control->isVisible() && control->isEnabled()) << name.toStdString();
    return control;
}

void Program::Click(const QString& name) {
    QWidget* control = Reveal(name);
    // Near the left edge, where a check box has its mark.
    QTest::mouseClick(control, Qt::LeftButton, {}, {8, control->height() / 2});
}

void Program::DoubleClick(const QString& name) {
    QTest::mouseDClick(Reveal(name), Qt::LeftButton);
}

void Program::ClickRow(const QString& list, int row) {
    auto* view = static_cast<QAbstractItemView*>(Reveal(list));
    const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
    ASSERT_TRUE(index.isValid()) << list.toStdString() << " has no row " << row;
    // The click needs the row on screen, and its rectangle is in the coordinates of the viewport.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Replaces the whole text at once, with no key events, so a QLineEdit emits textChanged but not
// textEdited.
void Program::Type(const QString& name, const QString& text) {
    QWidget* control = Reveal(name);
    control->setFocus();
    if (auto* memo = qobject_cast<Memo*>(control)) return memo->SetContent(text);
    Find<QLineEdit>(name)->setText(text);
}

void Program::Choose(const QString& combo_box, const QString& item) {
    auto* box = static_cast<QComboBox*>(Reveal(combo_box));
    ASSERT_GE(box->findText(item), 0) << item.toStdString();
    box->setCurrentIndex(box->findText(item));
}

void Program::Pick(const QString& button, const QStringList& paths) {
    // The dialog is answered within the click, so the paths must be there before it; clearing them
    // leaves later dialogs with none.
    dialogs.paths = paths;
    Click(button);
    dialogs.paths.clear();
}

QString Program::Shows(const QString& name) const {
    QWidget* control = Find(name);
    if (auto* memo = qobject_cast<Memo*>(control)) return memo->Content();
    return control->property(qobject_cast<QComboBox*>(control) ? "currentText" : "text").toString();
}

bool Program::HasFocus(const QString& name) const {
    return window_->focusWidget() == Find(name);
}

QString Program::Page() const {
    auto* pages = Find<QTabWidget>("TabControl2");
    return pages->currentWidget()->isVisible() ? pages->tabText(pages->currentIndex()) : QString();
}

QString Program::Told() {
    return std::exchange(dialogs.told, {}).join('\n');
}

// Makes a new key each time and leaves the output field as it is.
void Program::EncryptFile(const QString& prefix, const QString& source) {
    Click(prefix + "GenKeyBtn");
    Type(prefix + "Edit1", source);
    Click(prefix + "EncFBtn");
}

QString Program::Home(const QString& name) const {
    return from_path(to_path(environment.home_folder) / to_path(name));
}

QString Program::Data(const QString& name) const {
    return environment.data_folder + '/' + name;
}

QString Program::Write(const QString& name, const QByteArray& content) const {
    QString path = Home(name);
    QDir().mkpath(QFileInfo(path).path());
    write_file(to_path(path), view_of(content));
    return path;
}

QString key_field(const QString& prefix) {
    return prefix == "AE" ? "AEEdtKey" : prefix + "EditKey";
}

QByteArray content_of(const QString& path) {
    // A folder or a dangling link counts as missing too.
    return QFileInfo(path).isFile() ? to_byte_array(read_file(to_path(path))) : "(missing)";
}

void wait_until(const std::function<bool()>& condition) {
    // Throwing ends the test at once, where a failed EXPECT would let it go on.
    if (!QTest::qWaitFor(condition, 60'000)) throw std::runtime_error("Waited in vain");
}

}  // namespace vexlo::test
