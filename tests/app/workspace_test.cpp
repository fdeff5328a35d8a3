/*
 * Runs the whole program in a temporary home and checks what lies around the cipher pages:
 * browsing, the viewer, options, stored tables, the history, the text field, file dialogs and the
 * main window. Restart ends the program and starts it again on the same home, and a function
 * passed to it changes files or settings in between. Work that finishes in the event loop, such as
 * listing a folder, loading media or painting, has to be waited for before it is checked.
 */
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QMediaPlayer>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "app/shell/SystemDialogs.h"
#include "app/shell/keys.h"
#include "app/shell/previews.h"
#include "tests/app/Program.h"
#include "tests/support/FullDisk.h"

namespace vexlo::test {
namespace {

// Waits for the tile because a folder may still be filling when the click that opened it returns,
// and first() needs a match. The name must match exactly, and is turned into a row since ClickRow
// takes a number.
void click_tile(Program& app, const QString& name) {
    auto* tiles = app.Find<QListWidget>("TileList");
    wait_until([&] { return !tiles->findItems(name, Qt::MatchExactly).isEmpty(); });
    app.ClickRow("TileList", tiles->row(tiles->findItems(name, Qt::MatchExactly).first()));
}

// The viewer is a window of its own, so it is looked up among the top-level windows. It must
// exist, though it may be hidden, because the result of the search is dereferenced unchecked.
QWidget* viewer() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return *std::ranges::find(windows, "DspFile1", &QWidget::objectName);
}

/// The caption of the viewer's tab, or nothing while it is closed.
QString viewer_tab(const Program& app) {
    // isVisible is false when a parent is hidden, so a closed window counts as closed whatever its
    // tabs were set to.
    auto* tabs = app.Find<QTabWidget>("TabControl1", viewer());
    return tabs->isVisible() ? tabs->tabText(tabs->currentIndex()) : QString();
}

void view(Program& app, const QString& path) {
    app.Type("Edit4", path);
    app.Click("TSViewBtn");
}

// One colour compresses to very little, so even a large size gives a small file.
QByteArray picture_of(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    return to_png(picture);
}

TEST(SelectTab, BrowsesFromTheHomeFolderToTheList) {
    Program app;
    const QString file = app.Write("papers/note.txt", "words");
    EXPECT_EQ(app.Status(), app.environment.home_folder);

    click_tile(app, "papers");
    app.Click("TSOpenBtn");
    click_tile(app, "note.txt");
    EXPECT_EQ(app.Status(), file);
    app.Click("TSOpenBtn");
    EXPECT_EQ(viewer_tab(app), "Text");
    EXPECT_EQ(app.Find<Memo>("Memo1", viewer())->Content(), "words");

    app.Click("TSAddBtn");
    EXPECT_EQ(app.Page(), "AES");
    app.ClickRow("ListBox1", 0);
    EXPECT_EQ(app.Status(), file);
    app.Click("TSUpBtn");
    EXPECT_EQ(app.Status(), app.environment.home_folder);

    // The key moves the selection from the home folder to the next row, its first subfolder.
    QTest::keyClick(app.Reveal("Folders"), Qt::Key_Down);
    EXPECT_EQ(app.Status(), app.Home("Downloads"));
    // Finding the tile is the check: SendZip must be listed once Downloads is selected.
    click_tile(app, "SendZip");
}

TEST(Viewer, ShowsEachKindOnItsTab) {
    Program app;
    view(app, app.Write("no-extension", "x"));
    EXPECT_EQ(viewer_tab(app), "");
    view(app, app.Write("broken.jpg", "x"));
    EXPECT_TRUE(app.Told().startsWith("Cannot show the picture"));

    // The extension counts whatever its case.
    view(app, app.Write("a.PNG", picture_of({4, 3})));
    EXPECT_EQ(viewer_tab(app), "Photos");
    EXPECT_EQ(app.Find<PictureView>("Image1", viewer())->Picture().size(), QSize(4, 3));

    // Two seconds of silence: 8,000 samples of one byte each second.
    const QByteArray header = QByteArray::fromHex(
        "52494646 a43e0000 57415645 666d7420 10000000 0100 0100 401f0000 401f0000 0100 0800"
        "64617461 803e0000");
    // 16,000 samples at 8,000 a second last 2,000 ms, the maximum expected of the slider. The
    // length is known only once the player has loaded the file, hence the wait.
    view(app, app.Write("a.wav", header + QByteArray(16'000, '\x80')));
    EXPECT_EQ(viewer_tab(app), "Multimedia");
    wait_until([&] { return app.Find<QAbstractSlider>("Position", viewer())->maximum() == 2000; });

    app.window().close();
    EXPECT_EQ(viewer_tab(app), "");
}

TEST(Viewer, TheShareTabsViewMakesItsFileTheCurrentOne) {
    Program app;
    const QString path = app.Write("shared.txt", "words");
    view(app, path);
    EXPECT_EQ(app.Status(), path);
    // The status line belongs to the tab in front: another tab shows its own, and the path is back
    // on return.
    app.Reveal("TEOpnBtn");
    EXPECT_EQ(app.Status(), "");
    app.Reveal("TSOpenBtn");
    EXPECT_EQ(app.Status(), path);
}

TEST(Options, AreKeptAndTakeEffect) {
    Program app;
    app.Type("OPTUserName", "o'hara");
    app.Type("OPTPeerPassword", "12");
    app.Click("TOSaveBtn");
    EXPECT_EQ(app.Told(), "The Peer Password must have four digits.");
    app.Type("OPTPeerPassword", "9753");
    app.Click("OPTUseEncExt");
    app.Click("OPTExternalViewer");
    app.Click("TOSaveBtn");
    // Set after the options were saved, so the geometry must be kept by closing the program, not
    // by the button.
    app.window().setGeometry(20, 30, 770, 710);

    app.Restart();
    EXPECT_TRUE(app.window().windowTitle().startsWith("Vexlo: o'hara "));
    EXPECT_EQ(app.window().geometry(), QRect(20, 30, 770, 710));
    app.Reveal("OPTPeerPassword");
    EXPECT_EQ(app.Shows("OPTPeerPassword"), "9753");

    const QString source = app.Write("a.txt", "words");
    app.EncryptFile("AE", source);
    // Without the .enc extension the output would have the name of its source, so it goes to the
    // data folder. For the second output that name is in use there as well, and it lands beside
    // the source with an @ added.
    EXPECT_EQ(app.Shows("AEEdit2"), app.Data("a.txt"));
    app.EncryptFile("AEG", source);
    EXPECT_EQ(app.Shows("AEGEdit2"), source + '@');

    QMediaPlayer system_viewer;  // Anything with a slot that takes an address.
    // Takes over file addresses for the whole process, so that no real viewer starts. It has to be
    // unset before system_viewer is destroyed.
    QDesktopServices::setUrlHandler("file", &system_viewer, "setSource");
    view(app, source);
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(system_viewer.source().toLocalFile(), source);
    EXPECT_EQ(viewer_tab(app), "");
}

TEST(Tables, ThatCannotBeReadAreReportedAndKept) {
    Program app;
    const QByteArray garbage(5000, 'g');
    // The garbage is written while no program runs, so the next start finds it in place of its
    // tables.
    app.Restart([&] {
        app.Write("Vexlo/VexloHist.cds", garbage);
        app.Write("Vexlo/Options.cds", garbage);
    });
    const QString complaints = app.Told();
    EXPECT_TRUE(complaints.contains("VexloHist.cds") && complaints.contains("Options.cds"));

    // Nothing would hold its key.
    app.EncryptFile("SPK", app.Write("a", "file"));
    // An output whose key is kept nowhere could not be decrypted later, so the encryption is
    // refused and no file is left.
    EXPECT_TRUE(app.Told().contains("was not written, because the history could not keep its key"));
    EXPECT_FALSE(QFileInfo::exists(app.Home("a.enc")));

    // Quits first, because the tables could still be overwritten while the program closes.
    app.Quit();
    EXPECT_EQ(content_of(app.Data("VexloHist.cds")), garbage);
    EXPECT_EQ(content_of(app.Data("Options.cds")), garbage);
}

TEST(Tables, AHistoryThatCannotBeSettledIsStillListed) {
    Program app;
    app.EncryptFile("SPK", app.Write("a", "file"));
    // What a crash left expected of an output that holds other bytes now; a full disk keeps it.
    std::optional<FullDisk> full;
    // The inserted row must come before the disk is filled, since the insertion needs room itself.
    // The disk then stays full during the start, which is why the variable lives outside the
    // function. A failed assertion here leaves only the function, not the test.
    app.Restart([&] {
        QProcess python;
        python.start("python3", {"-c",
                                 "import sqlite3, sys\n"
                                 "with sqlite3.connect(sys.argv[1]) as table:\n"
                                 "    table.execute('INSERT INTO Waiting (DstFilePath, DstDigest) "
                                 "VALUES (?, 0)', (sys.argv[2],))",
                                 app.Data("VexloHist.cds"), app.Home("a.enc")});
        ASSERT_TRUE(python.waitForFinished() && python.exitCode() == 0);
        full.emplace(100);
    });
    full.reset();
    EXPECT_TRUE(app.Told().contains("VexloHist.cds"));
    // The entry is listed although the waiting row could not be dealt with.
    EXPECT_EQ(app.Find<QListWidget>("ListBox2")->count(), 1);
}

// A source of up to 1 MiB comes back whole, text or picture; a larger one leaves nothing.
TEST(History, KeepsTheWholeSourceUpToOneMebibyte) {
    constexpr qsizetype limit = 1 << 20;
    Program app;
    // limit / 2 - 2 letters of two bytes are limit - 4 bytes, and the line break with "end" adds
    // the last four. One more character, as in over.txt, exceeds the limit.
    QString text = QString(limit / 2 - 2, u'é') + "\nend";  // Two bytes to each é: 1 MiB.
    // 8 MB of pixels but a small PNG: the limit applies to the file, not to the picture it unpacks
    // to.
    const QByteArray picture = picture_of({2000, 1000});
    const QByteArray noise = to_byte_array(seeded_bytes(limit - 100'000));
    QImage photo(1024, 1024, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        // 977 and 1000 share no factor, so the first 1000 rows start at different offsets and
        // neighbours give the compressor little to reuse. The largest offset is 2,997, and with
        // the 4,096 bytes of a row it stays well inside the noise.
        std::memcpy(photo.scanLine(y), noise.data() + (y * 977 % 1000) * 3, photo.bytesPerLine());
    }
    const QByteArray large_picture = to_png(photo);
    // A picture within the limit would make the case of the larger one prove nothing.
    ASSERT_GT(large_picture.size(), limit);

    // The order of these four encryptions gives the rows 0 to 3 that are clicked below.
    app.EncryptFile("SAL", app.Write("whole.txt", text.toUtf8()));
    app.EncryptFile("SAL", app.Write("over.txt", text.toUtf8() + "!"));
    app.EncryptFile("SPK", app.Write("whole.png", picture));
    app.EncryptFile("SPK", app.Write("over.png", large_picture));
    EXPECT_LT(QFileInfo(app.Data("VexloHist.cds")).size(), 6 * limit);

    app.ClickRow("ListBox2", 0);
    // Compared inside EXPECT_TRUE, so that a failure does not print a megabyte of text.
    EXPECT_TRUE(app.Shows("OrgMemo") == text);
    app.ClickRow("ListBox2", 1);
    EXPECT_EQ(app.Shows("OrgMemo"), "");
    app.ClickRow("ListBox2", 2);
    EXPECT_EQ(app.Find<PictureView>("OrgPhoto")->Picture().size(), QSize(2000, 1000));
    app.ClickRow("ListBox2", 3);
    EXPECT_TRUE(app.Find<PictureView>("OrgPhoto")->Picture().isNull());

    // Emptied so that the text can only come back from the history.
    app.Type("SALMemo1", "");
    app.ClickRow("ListBox2", 0);
    app.Click("TSelectBtn");
    EXPECT_EQ(app.Page(), "Salsa");
    EXPECT_TRUE(app.Shows("SALMemo1") == text);
}

/// Gathers what a widget paints.
class PaintedRegion : public QObject {
public:
    // The widget must be the one that receives the paint events; for a scrolling field that is its
    // viewport.
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    // Returns false so that the widget still gets the event and paints.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST(History, ShowsWhyAPreviewCannotBeOpenedWhole) {
    Program app;
    app.EncryptFile("AE", app.Write("note.txt", "sealed under a key that is lost"));
    // With the key files gone, the history still lists the entry but cannot open its preview.
    app.Restart([&] {
        for (const QFileInfo& key : QDir(app.Home(".config/Vexlo")).entryInfoList(QDir::Files)) {
            QFile::remove(key.filePath());
        }
    });
    app.Reveal("OrgMemo");
    auto* preview = app.Find<Memo>("OrgMemo");
    // Delivers the paint events still pending, so that only those caused by the click are
    // gathered.
    QApplication::processEvents();
    const PaintedRegion painted(preview->viewport());
    app.ClickRow("ListBox2", 0);
    QApplication::processEvents();
    EXPECT_THAT(preview->placeholderText().toStdString(), testing::HasSubstr("No such file"));
    // The note takes several lines, which are all painted: not only the one line of the last.
    EXPECT_TRUE((QRegion(preview->viewport()->rect()) - painted.region).isEmpty())
        << "painted " << painted.region.boundingRect().height() << " pixels high";
}

TEST(Memo, FoldsInVeryLongLinesAreNoPartOfItsContent) {
    // The odd start puts a surrogate pair across every even position.
    const QString text = "a" + QString("😀").repeated(20'000) + "\n\nend\n";
    Memo memo;
    QApplication::clipboard()->setText(text);
    memo.paste();
    // Confirms that folds were made at all: without them there would be one block more than line
    // breaks, and the checks below would prove nothing.
    ASSERT_GT(memo.blockCount(), text.count('\n') + 1);
    EXPECT_TRUE(memo.Content() == text);

    memo.selectAll();
    memo.cut();
    EXPECT_TRUE(QApplication::clipboard()->text() == text);
    memo.undo();
    EXPECT_TRUE(memo.Content() == text);

    // Return, typed in a paragraph that holds nothing but its fold, is a real line break.
    memo.SetContent(QString((16 << 10) + 1, 'x'));
    // The text is one letter longer than 16,384, so its last paragraph holds a single x. Backspace
    // empties that paragraph, and Return must then count as a line break, not vanish like the
    // fold.
    memo.moveCursor(QTextCursor::End);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(memo.Content().right(2), "x\n");
}

TEST(SaveDialog, ProposesTheNameWhateverTheFilter) {
    const Program app;
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // ChooseSavePath returns only when the dialog closes, so the answer is scheduled beforehand
    // and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        EXPECT_EQ(dialog->selectedNameFilter(), "Icon (*.ico)");
        // accept is protected in QFileDialog but public in QDialog.
        static_cast<QDialog*>(dialog)->accept();
    });
    const QString proposal = app.Home("report.pdf");
    // Filters are counted from 1, so 2 is the icon filter. The proposed .pdf stays although the
    // filter asks for .ico.
    EXPECT_EQ(SystemDialogs().ChooseSavePath(proposal, "Jpg | *.jpg;|Icon | *.ico;", 2), proposal);
}

/// Qt's own file dialog, where the desktop offers none, shows its columns and its places whole.
TEST(FileDialogs, ShowTheirColumnsWhole) {
    const Program app;
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    app.Write("quarterly report 2026.txt", "x");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", app.environment.home_folder.toUtf8());  // Where the open dialog starts.
    SystemDialogs dialogs;
    const std::function<void()> runs[] = {
        [&] { (void)dialogs.ChooseFiles("All Files | *.*"); },
        [&] { (void)dialogs.ChooseSavePath(app.Home("report.pdf"), "All Files | *.*", 1); },
        [&] { (void)dialogs.ChooseFolder(app.environment.home_folder); },
    };
    for (const auto& run : runs) {
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Through the base, where the size that a column asks for is public.
            const QAbstractItemView* files = dialog->findChild<QTreeView*>("treeView");
            // The dialog lists a folder in the background, and column widths mean little before
            // the rows are there.
            wait_until([&] { return files->model()->rowCount(files->rootIndex()) >= 2; });
            QApplication::processEvents();  // What the dialog does once it is shown.
            const QHeaderView* header = static_cast<const QTreeView*>(files)->header();
            for (int column = 0; column < header->count(); ++column) {
                EXPECT_GE(header->sectionSize(column), files->sizeHintForColumn(column))
                    << column << " in " << dialog->width() << "x" << dialog->height();
            }
            const auto* places = dialog->findChild<QListView*>("sidebar");
            EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0));
            // Ends the modal loop, so that run() returns and the next dialog can open.
            dialog->reject();
        });
        run();
    }
    // The variable belongs to the whole process, and later tests read it too.
    qputenv("HOME", home);
}

TEST(Window, MakesTheExchangeFoldersInTheDesktopsDownloadFolder) {
    const TemporaryFolder settings;
    const QByteArray config_home = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", settings.path().c_str());
    // With no user-dirs.dirs in the configuration folder, the answer falls back to Downloads. Once
    // the file is written, the next call must read it and expand $HOME.
    EXPECT_EQ(Environment::OfThisUser().download_folder, QDir::homePath() + "/Downloads");
    write_file(settings / "user-dirs.dirs",
               bytes_of("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                        "XDG_DOWNLOAD_DIR=\"$HOME/T\u00e9l\u00e9chargements\"\n"));
    const QString downloads = QDir::homePath() + QString::fromUtf8("/T\u00e9l\u00e9chargements");
    EXPECT_EQ(Environment::OfThisUser().download_folder, downloads);
    qputenv("XDG_CONFIG_HOME", config_home);

    Program app;
    // The download folder named here is new, so the program has to create it along with the three
    // inside it.
    app.Restart([&] { app.environment.download_folder = app.Home("T\u00e9l\u00e9chargements"); });
    for (const char* folder : {"RecvFiles", "SendZip", "RecvUnZip"}) {
        EXPECT_TRUE(QFileInfo(app.environment.download_folder + '/' + folder).isDir()) << folder;
    }
}

TEST(Keys, FavourNoLetter) {
    // Taking bytes modulo 26 would leave each of the last four letters 10 % short: 12 sigma here.
    const QString letters = generate_key(26 * 20'000);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // 900 is about 6.5 sigma, so chance hardly ever fails this. With modulo, 256 = 9 * 26 + 22
        // would give the last four letters 9 bytes of 256, or some 18,280 letters, well outside
        // the range.
        EXPECT_NEAR(letters.count(QChar(letter)), 20'000, 900) << letter;
    }
}

TEST(Window, EveryPictureButtonExplainsItself) {
    Program app;
    for (const QToolButton* button : app.window().findChildren<QToolButton*>()) {
        if (button->icon().isNull()) continue;  // The arrows of a tab bar.
        // An icon can be set and still give no pixmap when its picture cannot be drawn, so the
        // pixmap is checked too.
        EXPECT_FALSE(button->toolTip().isEmpty() || button->accessibleName().isEmpty() ||
                     button->icon().pixmap(24).isNull())
            << button->objectName().toStdString();
    }
}

}  // namespace
}  // namespace vexlo::test
