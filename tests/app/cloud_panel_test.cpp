#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

#include "app/cloud/CloudTree.h"
#include "app/cloud/save_name.h"
#include "app/shell/paths.h"
#include "app/shell/previews.h"
#include "platform/secrets/Vault.h"
#include "tests/app/Program.h"
#include "tests/platform/cloud/StandIn.h"

namespace vexlo::test {
namespace {

struct Service {
    const char* name;
    const char* token_file;
    std::unique_ptr<StandIn> (*make_stand_in)();
};

// A row's position is the test parameter, the index into environment.cloud and, plus one, the
// number of the radio button: Dropbox is row 1 and RDBOX2. Reordering the rows picks the wrong
// button, and a new row needs a wider testing::Range below.
constexpr Service services[] = {{"Box", "boxnetdrive.ini", box_stand_in},
                                {"Dropbox", "dropbox.ini", dropbox_stand_in},
                                {"GDrive", "gdrive.ini", google_stand_in},
                                {"OneDrive", "skydrive.ini", onedrive_stand_in}};

class CloudPanel : public testing::TestWithParam<int> {
protected:
    // The members are built before this body runs, so app already exists when the endpoint is set.
    // Hence the restart, and the key and secret are typed only after it.
    CloudPanel() {
        server->drive.Put("docs/deep/note.txt", "remote");
        server->drive.Put("<b>photo.PNG", to_png(picture));
        app.environment.cloud[GetParam()] = server->Endpoint();
        app.Restart();
        app.Type(QString("OPT%1Key").arg(service.name), StandIn::app_key);
        app.Type(QString("OPT%1Secret").arg(service.name), StandIn::app_secret);
        app.Click("TOSaveBtn");
        app.Click("RDBOX" + QString::number(GetParam() + 1));
    }

    // Runs while app and server still exist, so anything recorded in violations fails even a test
    // whose own checks all passed.
    ~CloudPanel() override { EXPECT_THAT(server->violations, testing::IsEmpty()); }

    // Saves the tokens through a vault on the program's own configuration folder, before Connect
    // is pressed. Nothing drives a sign-in window here, so these tokens alone must be enough.
    void ConnectWithKeptTokens() {
        Vault vault(app.environment.config_folder);
        TokenFile(app.Data(service.token_file), vault).Save(server->IssueTokens());
        app.Click("TIConnectBtn");
    }

    /// Presses Connect, and does `action` in the sign-in window until that closes.
    void SignIn(const std::function<void(QDialog&)>& action) {
        // The click on Connect does not return while the modal window is open, so the work is done
        // from a timer, which that window's event loop keeps serving.
        QTimer watch;
        // A round does nothing until a dialog is up and its address is filled in. From then on the
        // action runs at each round, so it must bear being repeated.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (window && !app.Find<QLineEdit>("Address", window)->text().isEmpty())
                action(*window);
        });
        watch.start(200);
        app.Click("TIConnectBtn");
    }

    QTreeWidget* tree() const { return app.Find<QTreeWidget>("TreeView1"); }

    QTreeWidgetItem* Node(const QString& name) const {
        return tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }

    void Select(const QString& name) {
        ASSERT_NE(Node(name), nullptr) << name.toStdString();
        tree()->scrollToItem(Node(name));
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                          tree()->visualItemRect(Node(name)).center());
    }

    /// Runs `action` once, in the middle of the next operation.
    void Meanwhile(const std::function<void()>& action) {
        // The flag is set before the action runs, so requests that the action itself causes do not
        // start it again. The hook stays in place afterwards and does nothing.
        server->tamper = [action, done = false](const Request&, Response&) mutable {
            if (!std::exchange(done, true)) action();
        };
    }

    // The order of these members matters: the server is made from service, and app, declared last,
    // is destroyed first, while the server it talks to is still there.
    const Service service = services[GetParam()];
    const std::unique_ptr<StandIn> server = service.make_stand_in();
    const QImage picture = [] {
        QImage green(5, 4, QImage::Format_RGB32);
        green.fill(Qt::green);
        return green;
    }();
    Program app;
};

INSTANTIATE_TEST_SUITE_P(All, CloudPanel, testing::Range(0, 4),
                         [](const auto& test) { return services[test.param].name; });

/// Records what Qt warns of while it lives.
class QtWarnings {
public:
    QtWarnings() { previous_ = qInstallMessageHandler(&Record); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    [[nodiscard]] const QStringList& Said() const { return said_; }

private:
    static void Record(QtMsgType type, const QMessageLogContext& /*context*/,
                       const QString& message) {
        // The tests' offscreen screen says the first of every new window. Having no OpenGL, unlike
        // a real screen, it has the browser say the second.
        if (type == QtDebugMsg || type == QtInfoMsg ||
            message == "This plugin does not support propagateSizeHints()" ||
            message == "No suitable graphics backend found\n") {
            return;
        }
        said_ << message;
    }

    // Static, because Qt takes a plain function as its handler, which has no object to write to.
    static inline QStringList said_;
    QtMessageHandler previous_;
};

TEST_P(CloudPanel, SignsInThroughTheEmbeddedWindow) {
    // The browser is loaded at the first sign-in, long after the program started.
    const QtWarnings warnings;
    SignIn([&](QDialog& window) {
        EXPECT_EQ(window.windowTitle(), "Authorize");
        // Should the page not be listening for the mouse yet, the next round tries again.
        QTest::mouseClick(window.childAt(window.rect().center()), Qt::LeftButton);
    });
    ASSERT_NE(Node("note.txt"), nullptr);
    EXPECT_TRUE(tree()->selectedItems().isEmpty());
    EXPECT_FALSE(app.Find("GRPBOX1")->isEnabled());
    for (const std::string& name : app.home.Names()) {
        EXPECT_FALSE(content_of(app.Home(name.c_str())).contains(StandIn::secret_mark)) << name;
    }
    for (const char* button : {"TIUpLdBtn", "TIDeltBtn", "TIDownldBtn"}) {
        app.Click(button);
        EXPECT_TRUE(app.Told().startsWith("You must select"));
    }

    // The tokens outlast a DisConnect, unless they are cleared.
    app.Click("TIDisconnectBtn");
    // No timer answers a sign-in window here, so this must connect by the kept tokens.
    app.Click("TIConnectBtn");
    EXPECT_TRUE(Node("docs")->isExpanded());
    app.Click("clrAccess");
    app.Click("TIDisconnectBtn");
    QString address;
    SignIn([&](QDialog& window) {
        address = app.Find<QLineEdit>("Address", &window)->text();
        QTest::mouseClick(app.Find("CloseBtn", &window), Qt::LeftButton);
    });
    EXPECT_TRUE(address.startsWith(server->Endpoint().authorize));
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(app.Find("GRPBOX1")->isEnabled());
    EXPECT_THAT(warnings.Said(), testing::IsEmpty());
}

TEST_P(CloudPanel, BrowsesAndMovesFiles) {
    ConnectWithKeptTokens();
    Select("<b>photo.PNG");
    wait_until([&] { return app.Find("CloudImage1")->isVisible(); });
    EXPECT_EQ(app.Find<PictureView>("CloudImage1")->Picture(), picture);
    EXPECT_EQ(app.Shows("FileName"), "<b>photo.PNG");

    Select("note.txt");
    EXPECT_EQ(app.Shows("Size"), "6");
    // The answer differs from the proposed path and has no extension; the file must land exactly
    // there, with nothing added to its name.
    app.Pick("TIDownldBtn", {app.Home("no extension")});
    EXPECT_EQ(app.dialogs.proposed, app.Home("Downloads/RecvFiles/note.txt"));
    EXPECT_EQ(app.Told(), "File note.txt downloaded");
    EXPECT_EQ(content_of(app.Home("no extension")), "remote");

    // note.txt is still selected, so the upload goes to the folder that holds it, as
    // docs/deep/one.enc in the list below.
    app.Pick("TIUpLdBtn", {app.Write("one.enc", "12345")});
    EXPECT_EQ(app.Shows("ProgressLabel"), "5 of 5 uploaded");

    Select("docs");
    EXPECT_FALSE(app.Find("TIDownldBtn")->isEnabled());
    app.dialogs.text = "новая";
    app.Click("TIAddFldrBtn");
    Select("новая");
    app.Pick("TIUpLdBtn", {app.Write("a.enc", "a"), app.Write("b.enc", "b")});
    EXPECT_EQ(app.Shows("ProgressLabel"), "Uploading File - b.enc");
    EXPECT_EQ(
        server->drive.Paths(),
        QStringList({"<b>photo.PNG", "docs/", "docs/deep/", "docs/deep/note.txt",
                     "docs/deep/one.enc", "docs/новая/", "docs/новая/a.enc", "docs/новая/b.enc"}));

    Select("deep");
    app.Click("TIDeltBtn");
    EXPECT_THAT(app.dialogs.asked, testing::ElementsAre("Are you sure to delete item:deep"));
    EXPECT_EQ(Node("note.txt"), nullptr);
    EXPECT_EQ(server->drive.ByPath("docs/deep"), nullptr);
}

TEST_P(CloudPanel, ShowsANameAsWhatItIs) {
    // Holds markup, a line break and U+202E, which turns the text after it right to left, so that
    // gnp.exe reads as exe.png.
    const QString name = QString::fromUtf8("<img src=x>report\n\u202Egnp.exe");
    // For display the markup stays as literal text, the line break becomes a space and U+202E is
    // dropped.
    const QString shown = "<img src=x>report gnp.exe";
    server->drive.Put(name, "remote");
    ConnectWithKeptTokens();
    Select(shown);
    EXPECT_EQ(app.Shows("FileName"), shown);
    app.Pick("TIDownldBtn", {app.Home("saved")});
    // The proposed file name goes further than the display and loses the tag as well.
    EXPECT_EQ(app.dialogs.proposed, app.Home("Downloads/RecvFiles/report gnp.exe"));
    EXPECT_EQ(app.Told(), "File " + shown + " downloaded");
    app.Click("TIDeltBtn");
    EXPECT_THAT(app.dialogs.asked, testing::ElementsAre("Are you sure to delete item:" + shown));

    // A reason that the service gives, with a name in it.
    server->drive.Put(QString(1000, u'n'));
    server->drive.Put("x" + name);
    app.Click("TIDisconnectBtn");
    ConnectWithKeptTokens();
    EXPECT_NE(Node(QString(longest_shown, u'n') + u'…'), nullptr);
    Select("x" + shown);
    server->Inject(
        ".*", json_response(400, {{"error", "x"}, {"error_description", "refused " + name}}), 100);
    app.Pick("TIDownldBtn", {app.Home("saved")});
    EXPECT_TRUE(app.Told().contains("refused " + shown)) << app.Told().toStdString();
}

TEST_P(CloudPanel, ARefusalIsNotASuccess) {
    ConnectWithKeptTokens();
    Select("note.txt");
    // Lets the work that the selection queued run first, so that the refusals meet the buttons.
    QTest::qWait(0);
    server->Inject(".*", server->Error(StandIn::Trouble::full), 100);
    // One path is both the download's target and the upload's source. Its unchanged content at the
    // end shows that the refused download wrote nothing into it.
    const QString local = app.Write("note.txt", "local");
    app.dialogs.text = "new";

    for (const char* button : {"TIDownldBtn", "TIUpLdBtn", "TIDeltBtn", "TIAddFldrBtn"}) {
        app.Pick(button, {local});
        const QString told = app.Told();
        EXPECT_TRUE(told.contains("refused the request") && !told.contains("downloaded")) << button;
        EXPECT_FALSE(app.Find("ProgressBar1")->isVisible());
    }
    EXPECT_EQ(content_of(local), "local");
    EXPECT_NE(Node("note.txt"), nullptr);
}

TEST_P(CloudPanel, ControlsAreSafeDuringATransfer) {
    ConnectWithKeptTokens();
    const QString local = app.Write("local", "kept");
    Select("note.txt");
    QTest::qWait(0);
    // Runs inside the download, while a request is being answered. Delete and upload are turned
    // away as busy, which makes the two messages, but selecting and disconnecting still work, and
    // the disconnect stops the download.
    Meanwhile([&] {
        app.Click("TIDeltBtn");
        app.Click("TIUpLdBtn");
        EXPECT_EQ(app.Told().count("is busy"), 2);
        Select("<b>photo.PNG");
        app.Click("TIDisconnectBtn");
    });
    app.Pick("TIDownldBtn", {local});
    EXPECT_EQ(app.Status(), "The cloud operation was stopped.");
    EXPECT_EQ(content_of(local), "kept");
    EXPECT_EQ(tree()->topLevelItemCount(), 0);

    app.Click("TIConnectBtn");
    QTest::qWait(0);
    Meanwhile([&] { app.window().close(); });
    app.Pick("TIUpLdBtn", {app.Write("first", "1"), app.Write("second", "2")});
    EXPECT_EQ(server->drive.ByPath("docs/second"), nullptr);
}

TEST(ProposedSaveName, KeepsWhatIsPlainAndCleansTheRest) {
    // Cut to 251 letters once .enc is added, as 251 + 4 = 255 bytes.
    const QString long_stem(300, 'a');
    // Two bytes each in UTF-8, so 125 fit: 250 + 4 = 254, and one more would make 256.
    const QString letters = QString(200, QChar(0xE9));
    QString faces;
    // Four bytes each in UTF-8 but two QChars. 62 fit, as 248 + 4 = 252, and a 63rd would make
    // 256. The expected value therefore takes 2 * 62 units, and the cut must not split a pair.
    for (int i = 0; i < 100; ++i) faces += QString::fromUtf8("\U0001F600");
    // Leading dots, tags, direction and zero-width marks and lone surrogates are dropped, a run of
    // line breaks and tabs becomes one space, and download stands in when nothing is left. The
    // bracket in a<b.txt opens no complete tag, so only the bracket goes.
    const std::pair<QString, QString> cases[] = {
        {"notes.txt.enc", "notes.txt.enc"},
        {"Отчёт 1+1=2 (final).enc", "Отчёт 1+1=2 (final).enc"},
        {"../../.profile", "profile"},
        {" .bashrc", "bashrc"},
        {". . .", "download"},
        {QString::fromUtf8("invoice\u202Efdp.exe"), "invoicefdp.exe"},
        {QString::fromUtf8("zero\u200Bwidth\uFEFF.enc"), "zerowidth.enc"},
        {"first\nsecond.txt", "first second.txt"},
        {"a\r\n\r\n\tb", "a b"},
        {QString::fromUtf8("line\u2028break\u2029.txt"), "line break.txt"},
        {"<b>photo</b>.PNG", "photo.PNG"},
        {"<img src=x onerror=alert(1)>pic.jpg", "pic.jpg"},
        {"a<b.txt", "ab.txt"},
        {QString::fromUtf8("\n\u202E"), "download"},
        {"<script></script>", "download"},
        {QString("lone") + QChar(0xD800) + ".enc", "lone.enc"},
        {long_stem + ".enc", QString(251, 'a') + ".enc"},
        {letters + ".enc", QString(125, QChar(0xE9)) + ".enc"},
        {QString(400'000, QChar(0xE9)) + ".enc", QString(125, QChar(0xE9)) + ".enc"},
        {faces + ".enc", faces.left(2 * 62) + ".enc"},
    };
    for (const auto& [cloud, proposed] : cases) {
        const QString name = proposed_save_name(cloud);
        EXPECT_EQ(name, proposed) << cloud.toStdString();
        EXPECT_TRUE(is_plain_file_name(name)) << name.toStdString();
    }
}

TEST(CloudTree, ShowsFoldersAsDeepAsTheyAreListed) {
    QList<TCloudItem> items;
    // Builds a chain: each folder's parent is the one before it, and the first has an empty
    // ParentId, which puts it at the top.
    for (int level = 1; level <= max_folder_depth; ++level) {
        items.append({.Id = QString::number(level),
                      .ParentId = level == 1 ? QString() : QString::number(level - 1),
                      .FileName = QString::number(level),
                      .ItemType = TCloudItemType::ciFolder});
    }
    CloudTree tree;
    tree.FillTreeView(nest_items(items));
    tree.ColorTreeView1(Qt::blue);
    int depth = 0;
    for (QTreeWidgetItem* node = tree.topLevelItem(0); node; node = node->child(0)) {
        EXPECT_EQ(node->text(0), QString::number(++depth));
    }
    EXPECT_EQ(depth, max_folder_depth);
}

TEST(CloudPanelAtStart, SaysWhatIsMissing) {
    Program app;
    app.Click("TIAddFldrBtn");
    EXPECT_EQ(app.Told(), "You must Connect to a Cloud Storage Service first.");
    // No key was typed into this program, so Connect must end with the message and not in a
    // sign-in window, which nothing here would close.
    for (const char* service : {"RDBOX1", "RDBOX3"}) {
        app.Click(service);
        app.Click("TIConnectBtn");
        EXPECT_EQ(app.Told(), "Please provide a valid application ID for the Storage component");
        app.Click("TIDisconnectBtn");
    }
}

}  // namespace
}  // namespace vexlo::test
