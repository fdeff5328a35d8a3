#include <QDeadlineTimer>
#include <QLocalServer>
#include <QTest>
#include <array>
#include <csignal>
#include <functional>

#include <gmock/gmock.h>

#include "platform/conversions.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"
#include "tests/support/programs.h"
#include "tests/support/qt_printers.h"

namespace vexlo::test {
namespace {

namespace fs = std::filesystem;
using testing::Each;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

/// A real keychain on a bus of its own. The bus starts no services, so nobody is ever prompted.
class RealKeychain : public testing::Test {
protected:
    ~RealKeychain() override {
        Stop(keyring_);
        Stop(bus_);
    }

    void StartBus() {
        write_file(home / "bus.conf", bytes_of(R"(
            <busconfig><type>session</type><listen>unix:path=)" +
                                               (home / "bus").string() + R"(</listen>
            <policy context="default">
                <allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/>
            </policy></busconfig>)"));
        Start(bus_, "dbus-daemon", {"--config-file=bus.conf", "--nofork", "--print-address"});
        ASSERT_TRUE(bus_.waitForReadyRead());
    }

    /// Starts the keychain afresh. Without its password it comes up locked.
    void StartKeychain(const QByteArray& password = "password") {
        if (bus_.state() == QProcess::NotRunning) StartBus();
        StopKeychain();
        QStringList arguments = {"--foreground", "--components=secrets"};
        if (!password.isEmpty()) arguments << "--unlock";
        Start(keyring_, "gnome-keyring-daemon", arguments);
        keyring_.write(password);
        keyring_.closeWriteChannel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return KeychainIsOnBus(); }, 60'000));
    }

    void StopKeychain() {
        Stop(keyring_);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !KeychainIsOnBus(); }, 60'000));
    }

    void StartInstance(QProcess& instance, const QString& verb, const QString& argument,
                       const QStringList& more = {}) const {
        Start(instance, VAULT_INSTANCE,
              QStringList{from_path(config.path()), QString::number(patience_ms), verb, argument} +
                  more);
    }

    /// Stops the keychain where it is, or lets it go on, as a password prompt would.
    void HoldKeychain(bool held) const {
        ::kill(static_cast<pid_t>(keyring_.processId()), held ? SIGSTOP : SIGCONT);
    }

    /// How many entries of ours the keychain holds.
    qsizetype EntriesInKeychain() const {
        QProcess question;
        Start(question, "dbus-send",
              {"--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
               "org.freedesktop.Secret.Service.SearchItems", "dict:string:string:server,Vexlo"});
        return output_of(question).count("object path");
    }

    /// `linger`: how long in ms the instance goes on serving the keychain after its result.
    std::string Run(const QString& verb, const std::string& argument,
                    const QStringList& linger = {}) const {
        QProcess instance;
        StartInstance(instance, verb, argument.c_str(), linger);
        return output_of(instance).toStdString();
    }

    static void Stop(QProcess& process) {
        process.kill();
        process.waitForFinished();
    }

    /// Runs an instance that goes on serving the keychain until `done`, for a minute at most: a
    /// loaded machine may take its time over the keychain's answers, and a test does not guess how
    /// long. Gives what it printed.
    std::string RunUntil(const QString& verb, const std::string& argument,
                         const std::function<bool()>& done) const {
        QProcess instance;
        StartInstance(instance, verb, argument.c_str(), {"60000"});
        EXPECT_TRUE(Await(done));
        Stop(instance);
        return instance.readAllStandardOutput().toStdString();
    }

    /// Whether `done` came true within a minute. Each look may start a process, so they are few.
    static bool Await(const std::function<bool()>& done) {
        QDeadlineTimer deadline(60'000);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QTest::qWait(100);
        }
        return true;
    }

    fs::path ConfigFileEndingIn(const std::string& suffix) const {
        for (const std::string& name : config.Names()) {
            if (name.ends_with(suffix)) return config / name;
        }
        ADD_FAILURE() << "No " << suffix << " file";
        return {};
    }

    TemporaryFolder home;
    TemporaryFolder config;
    int patience_ms = 60'000;

private:
    void Start(QProcess& process, const QString& program, const QStringList& arguments) const {
        const QString folder = from_path(home.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", folder);
        environment.insert("XDG_RUNTIME_DIR", folder);
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder + "/bus");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        process.start(program, arguments);
    }

    bool KeychainIsOnBus() const {
        QProcess question;
        Start(question, "dbus-send",
              {"--print-reply", "--dest=org.freedesktop.DBus", "/",
               "org.freedesktop.DBus.ListNames"});
        return output_of(question).contains("org.freedesktop.secrets");
    }

    QProcess bus_;
    QProcess keyring_;
};

TEST_F(RealKeychain, HoldsTheOneKeyAndNoFileDoes) {
    StartKeychain();
    const std::string first = Run("seal", "first");
    StartKeychain();
    const std::string second = Run("seal", "second");
    ASSERT_THAT(config.Names(), ElementsAre(EndsWith(".keychain")));
    EXPECT_EQ(fs::file_size(config / config.Names()[0]), 0);

    // Sealed data names its key, so losing the configuration folder loses nothing.
    fs::remove_all(config.path());
    EXPECT_EQ(Run("unseal", first), "first");
    EXPECT_EQ(Run("unseal", second), "second");

    // Nor does a configuration folder that cannot be written stop anything.
    write_file(config.path(), {});
    EXPECT_EQ(Run("unseal", Run("seal", "third")), "third");
}

TEST_F(RealKeychain, LockedOrGoneItFailsClearlyAndLosesNothing) {
    StartKeychain();
    const std::string before = Run("seal", "before");

    StartKeychain("");
    EXPECT_THAT(Run("unseal", before), HasSubstr("Unlock the keychain"));
    const std::string locked = Run("seal", "while locked");
    StopKeychain();
    EXPECT_THAT(Run("unseal", before), HasSubstr("Unlock the keychain"));
    const std::string gone = Run("seal", "while gone");

    StartKeychain();
    EXPECT_EQ(Run("unseal", before), "before");
    EXPECT_EQ(Run("unseal", locked), "while locked");
    EXPECT_EQ(Run("unseal", gone), "while gone");
    const auto key_named_by = [](const std::string& sealed) { return sealed.substr(0, 20); };
    EXPECT_EQ(key_named_by(locked), key_named_by(gone));
    EXPECT_EQ(key_named_by(Run("seal", "after")), key_named_by(before));
}

TEST_F(RealKeychain, AnEmptiedKeychainGetsANewKeyUnderANewName) {
    StartKeychain();
    const std::string before = Run("seal", "before");
    StopKeychain();
    fs::rename(home / ".local", home / "backup");

    StartKeychain();
    EXPECT_EQ(Run("unseal", Run("seal", "after")), "after");
    EXPECT_THAT(Run("unseal", before), HasSubstr("no longer holds that key"));
    EXPECT_THAT(config.Names(), Each(EndsWith(".keychain")));

    StopKeychain();
    fs::remove_all(home / ".local");
    fs::rename(home / "backup", home / ".local");
    StartKeychain();
    EXPECT_EQ(Run("unseal", before), "before");
}

TEST_F(RealKeychain, InstancesThatStartTogetherLoseNothing) {
    for (const bool with_keychain : {false, true}) {
        if (with_keychain) StartKeychain();
        std::array<QProcess, 4> instances;
        for (QProcess& instance : instances) StartInstance(instance, "seal", "mine");
        std::vector<std::string> sealed;
        sealed.reserve(instances.size());
        for (QProcess& instance : instances) sealed.push_back(output_of(instance).toStdString());
        for (const std::string& each : sealed) EXPECT_EQ(Run("unseal", each), "mine");
    }
}

TEST_F(RealKeychain, IsNotAwaitedForEver) {
    QLocalServer silent_bus;
    ASSERT_TRUE(silent_bus.listen(from_path(home / "bus")));
    patience_ms = 100;
    EXPECT_EQ(Run("unseal", Run("seal", "text")), "text");
    EXPECT_THAT(config.Names(), UnorderedElementsAre(EndsWith(".key"), EndsWith(".abandoned")));
}

TEST_F(RealKeychain, AnAnswerAfterTheWaitIsToldOnceAndLeavesNoEntry) {
    StartKeychain();
    HoldKeychain(true);
    // No answer can come early from a keychain that is stopped, so the wait may be short.
    patience_ms = 1000;
    QProcess instance;
    StartInstance(instance, "seal", "text", {"60000"});
    ASSERT_TRUE(instance.waitForReadyRead(60'000));
    const std::string sealed = instance.readAllStandardOutput().toStdString();
    // It now takes the entry that was given up on, and the instance, still there, takes it out.
    HoldKeychain(false);
    EXPECT_TRUE(Await([&] { return EntriesInKeychain() == 0; }));
    Stop(instance);
    ASSERT_THAT(config.Names(), UnorderedElementsAre(EndsWith(".key"), EndsWith(".abandoned")));

    const QString told = instance.readAllStandardError();
    const QString waiting =
        "status: Waiting for the system keychain, which may be asking for "
        "its password in a window of its own.\n";
    const QString kept =
        "notice: The system keychain did not answer, so the key that seals "
        "your history, options and cloud sign-ins is kept in the file \"" +
        from_path(ConfigFileEndingIn(".key")) + "\"";
    EXPECT_EQ(told.count(waiting), 1) << told.toStdString();
    EXPECT_EQ(told.count("status: \n"), 1) << told.toStdString();
    EXPECT_EQ(told.count(kept), 1) << told.toStdString();
    EXPECT_EQ(Run("unseal", sealed), "text");

    // Its marker goes once the keychain answers in time.
    patience_ms = 60'000;
    RunUntil("seal", "answered", [&] {
        return testing::Value(config.Names(),
                              UnorderedElementsAre(EndsWith(".key"), EndsWith(".keychain")));
    });
}

TEST_F(RealKeychain, AnEntryTakenAfterTheProgramWasGoneGoesWhenTheKeychainNextAnswers) {
    StartKeychain();
    const std::string kept = Run("seal", "kept");
    const fs::path in_use = ConfigFileEndingIn(".keychain");
    // As if the keychain had taken an entry once the program had given up on it and gone.
    fs::rename(in_use, home / "aside");
    Run("seal", "given up on");
    const fs::path marker = ConfigFileEndingIn(".keychain");
    fs::rename(marker, fs::path(marker).replace_extension(".abandoned"));
    fs::rename(home / "aside", in_use);
    ASSERT_EQ(EntriesInKeychain(), 2);

    // A locked keychain seems not to hold it either.
    StartKeychain("");
    EXPECT_THAT(Run("unseal", kept, {"1000"}), HasSubstr("Unlock the keychain"));
    EXPECT_TRUE(fs::exists(fs::path(marker).replace_extension(".abandoned")));

    StartKeychain();
    // The marker goes once the keychain has let go of the entry: wait for both, not for the
    // first alone, which a busy machine may show before the second.
    const auto forgotten = [&] {
        return EntriesInKeychain() == 1 &&
               testing::Value(config.Names(), ElementsAre(in_use.filename().string()));
    };
    EXPECT_EQ(RunUntil("unseal", kept, forgotten), "kept");
    EXPECT_THAT(config.Names(), ElementsAre(in_use.filename().string()));
    EXPECT_EQ(Run("unseal", kept), "kept");  // The entry left is the one in use.
}

}  // namespace
}  // namespace vexlo::test
