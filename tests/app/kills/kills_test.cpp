// The program is killed inside an encryption, at every rename into place, on several file systems,
// and started again. The key and tag that its history then gives must open what is on the disk,
// as another library decrypts it.

#include "tests/app/kills/kills.h"

#include <QCoreApplication>
#include <QProcess>
#include <iostream>

#include <grp.h>
#include <unistd.h>

#include "tests/app/Program.h"
#include "tests/support/Mounts.h"
#include "tests/support/programs.h"

namespace vexlo::test {

int run_step(const QStringList& arguments) {
    const QString step = arguments.value(0);
    Program app(to_path(arguments.value(1)));
    if (step == "encrypt") {
        const QString page = arguments.value(2);
        const QStringList sources = arguments.mid(4);
        if (sources.size() > 1) {
            app.Pick("TEOpnBtn", sources);
            app.Click("CHKENALL");
        }
        app.Type(page + "Edit2", arguments.value(3));
        app.EncryptFile(page, sources.value(0));
    } else if (step == "records") {
        QFile out(arguments.value(2));
        if (!out.open(QIODevice::WriteOnly)) return 2;
        for (int row = 0; row < app.Find<QListWidget>("ListBox2")->count(); ++row) {
            app.ClickRow("ListBox2", row);
            app.Click("TSelectBtn");
            const QString page = app.Page() == "AES" ? "AE" : "AEG";
            const QStringList fields = {app.Page(), app.Shows(key_field(page)),
                                        app.Shows(page + "Edit1"), app.Shows(page + "Edit2"),
                                        page == "AEG" ? app.Shows("AEGTagEdit2") : QString()};
            out.write((fields.join('\t') + '\n').toUtf8());
        }
    }
    const QString told = app.Told();
    std::cerr << told.toStdString();
    return told.isEmpty() ? 0 : 1;
}

namespace {

namespace fs = std::filesystem;

/// Where a test mounts its file system.
enum class Kind { ext4, tmpfs, exfat };

/// Who mounts is root; who uses it, root or this user.
constexpr uid_t another_user = 65534;

struct FileSystem {
    const char* name;
    Kind kind;
    const char* options = "";
    bool for_another_user = false;
};

/// What one run encrypts: on a page, one file to a named output or the whole list.
struct Encryption {
    const char* name;
    QString page;
    QStringList sources;  ///< Names in the run's folder.
    QString output;       ///< Named in the output field; empty in a run over the list.
};

using Case = std::tuple<FileSystem, Encryption>;

void PrintTo(const Case& run, std::ostream* out) {
    *out << std::get<0>(run).name << ", " << std::get<1>(run).name;
}

/// One process of the program, started on `home` and waited for.
struct Step {
    const FileSystem& file_system;
    const fs::path& home;

    /// Whether it ended by itself, rather than killed where `kill_at` says.
    bool Run(const QStringList& arguments, const QString& kill_at = {}) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const fs::path mark = home / "killed";
        if (!kill_at.isEmpty()) {
            environment.insert("LD_PRELOAD", VEXLO_KILL_LIBRARY);
            environment.insert("VEXLO_KILL_AT_RENAME", kill_at);
            environment.insert("VEXLO_KILL_MARK", from_path(mark));
            // The sanitizers' runtime would otherwise insist on coming first.
            environment.insert("ASAN_OPTIONS",
                               environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
        }
        process.setProcessEnvironment(environment);
        if (file_system.for_another_user) {
            process.setChildProcessModifier([] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(another_user) != 0 ||
                    ::setuid(another_user) != 0) {
                    ::_exit(3);
                }
            });
        }
        process.start(QCoreApplication::applicationFilePath(),
                      QStringList{"--step", arguments.first(), from_path(home)} + arguments.mid(1));
        EXPECT_TRUE(process.waitForFinished(120'000));
        const bool killed = fs::remove(mark);
        EXPECT_TRUE(killed ||
                    (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0))
            << arguments.join(' ').toStdString() << ": "
            << process.readAllStandardError().toStdString();
        return !killed;
    }
};

void give_away(const fs::path& path) {
    ASSERT_EQ(::chown(path.c_str(), another_user, another_user), 0) << path;
}

/// Each line of `records` (page, key, source, output, tag) with the plain files that its output
/// may decrypt to; gives for each what another library makes of it: the number of the plain file,
/// or -1.
std::vector<int> decrypted(const QStringList& records,
                           const std::map<QString, QStringList>& versions) {
    QProcess python;
    python.start("python3", {VEXLO_KILLS_FOLDER "/opens.py"});
    for (const QString& record : records) {
        const QStringList fields = record.split('\t');
        python.write(
            (QStringList{fields[0], fields[1], fields[3], fields[4]} + versions.at(fields[2]))
                .join('\t')
                .toUtf8() +
            '\n');
    }
    python.closeWriteChannel();
    std::vector<int> results;
    for (const QByteArray& line : output_of(python).split('\n')) {
        if (!line.isEmpty()) results.push_back(line.toInt());
    }
    return results;
}

class Kills : public testing::TestWithParam<Case> {
protected:
    /// Encrypts the sources' first version, then their second under `kill_at`, starts the program
    /// again, and counts the files that its records do not open. Sets `killed` to whether the
    /// kill came.
    int Unopened(const Encryption& encryption, const QString& kill_at, bool& killed) {
        const TemporaryFolder home;
        const fs::path folder = stick_ / ("run" + std::to_string(++runs_));
        fs::create_directory(folder);
        // The stick's folders are everyone's.
        if (file_system_.for_another_user) give_away(home.path());
        const Step step{file_system_, home.path()};

        // Each source, by its path, with a copy of each of its versions in the home.
        std::map<QString, QStringList> versions;
        QStringList sources;
        for (const QString& name : encryption.sources) {
            const QString source = from_path(folder / to_path(name));
            sources << source;
            for (const int version : {1, 2}) {
                const QString copy =
                    from_path(home / (name + QString::number(version)).toStdString());
                write_file(to_path(copy),
                           seeded_bytes(3000 + version, 2 * sources.size() + version));
                versions[source] << copy;
            }
        }
        const auto write_version = [&](int version) {
            for (const QString& source : sources) {
                fs::copy_file(to_path(versions[source][version - 1]), to_path(source),
                              fs::copy_options::overwrite_existing);
            }
        };
        const QString output = encryption.output.isEmpty()
                                   ? QString()
                                   : from_path(folder / to_path(encryption.output));
        const QStringList encrypt = QStringList{"encrypt", encryption.page, output} + sources;

        write_version(1);
        EXPECT_TRUE(step.Run(encrypt));
        write_version(2);
        killed = !step.Run(encrypt, kill_at);
        const QString records = from_path(home / "records");
        EXPECT_TRUE(step.Run({"records", records}));

        QStringList lines = QString(content_of(records)).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), sources.size()) << lines.join('\n').toStdString();
        int unopened = 0;
        const std::vector<int> results = decrypted(lines, versions);
        for (std::size_t i = 0; i < results.size(); ++i) {
            // Either version after a kill; the second after an encryption that ran to its end.
            const bool opens = results[i] == 1 || (killed && results[i] == 0);
            EXPECT_TRUE(opens) << kill_at.toStdString() << ": " << lines[i].toStdString();
            unopened += opens ? 0 : 1;
        }
        return unopened + static_cast<int>(sources.size() - results.size());
    }

    void SetUp() override {
        const bool in_memory = file_system_.kind == Kind::tmpfs;
        const char* name = file_system_.kind == Kind::ext4 ? "ext4" : "exfat";
        if (auto why = in_memory ? why_no_mounts() : DiskImageFolder::why_not(name)) {
            GTEST_SKIP() << *why;
        }
        if (in_memory) {
            stick_ = memory_.emplace().path();
        } else {
            stick_ = image_.emplace(name, file_system_.options).path();
        }
    }

    const FileSystem& file_system_ = std::get<0>(GetParam());
    const Encryption& encryption_ = std::get<1>(GetParam());
    std::optional<DiskImageFolder> image_;
    std::optional<TmpfsFolder> memory_;
    fs::path stick_;
    int runs_ = 0;
};

INSTANTIATE_TEST_SUITE_P(
    On, Kills,
    testing::Combine(
        testing::Values(FileSystem{"ext4", Kind::ext4}, FileSystem{"tmpfs", Kind::tmpfs},
                        FileSystem{"exFAT", Kind::exfat},
                        FileSystem{"exFAT_umask022", Kind::exfat, "umask=022"},
                        FileSystem{"exFAT_umask077", Kind::exfat, "umask=077"},
                        FileSystem{"exFAT_for_another_user", Kind::exfat, "allow_other", true}),
        testing::Values(Encryption{"AES", "AE", {"report"}, "report-copy"},
                        Encryption{"AESGCMList", "AEG", {"first.txt", "second.txt"}, {}})),
    [](const auto& test) {
        return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
    });

TEST_P(Kills, EveryKillInAnEncryptionLeavesRecordsThatOpenWhatIsOnTheDisk) {
    int kills = 0, opened = 0;
    bool killed = true;
    for (int n = 1; killed; ++n) {
        for (const char* when : {"before", "after"}) {
            const int unopened = Unopened(encryption_, when + QString(":%1").arg(n), killed);
            if (!killed) break;
            ++kills;
            opened += unopened == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(kills, 0) << "The library that kills was not loaded";
    std::cout << file_system_.name << ", " << encryption_.name << ": " << opened << " of " << kills
              << " kills left records that open every file\n";
}

}  // namespace
}  // namespace vexlo::test
