
#include "crypto/files/Leftovers.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <deque>
#include <fstream>
#include <optional>

#include <dirent.h>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "crypto/aes/AESObj.h"
#include "crypto/base/MiscObj.h"
#include "crypto/files/FileReplacement.h"
#include "tests/support/FullDisk.h"
#include "tests/support/Mounts.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace {

/// After this many more renames into a place outside our temporary names, the process kills
/// itself: a crash inside a commit, as a test stages it. Never while it is not positive.
int renames_before_kill = 0;
/// After this many more renames into such a place, every later one fails, as on a disk that has
/// just gone bad. Never while it is negative.
int renames_before_failure = -1;

/// How many folders were listed, as each clearer lists its folder.
int listings = 0;
/// Runs once, as the next listing of a folder ends.
std::function<void()> after_listing;

}  // namespace

extern "C" DIR* opendir(const char* name) {
    using Open = DIR* (*)(const char*);
    static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "opendir"));
    ++listings;
    return real(name);
}

extern "C" int closedir(DIR* listing) {
    using Close = int (*)(DIR*);
    static const auto real = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "closedir"));
    const int result = real(listing);
    if (after_listing) std::exchange(after_listing, {})();
    return result;
}

/// Every rename of this program, the library's included, passes here.
extern "C" int rename(const char* from, const char* to) noexcept {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    const bool into_place = !std::filesystem::path(to).filename().string().starts_with(".vexlo-");
    if (into_place && renames_before_failure == 0) {
        errno = EIO;
        return -1;
    }
    if (into_place && renames_before_failure > 0) --renames_before_failure;
    const int result = real(from, to);
    if (result == 0 && into_place && renames_before_kill > 0 && --renames_before_kill == 0) {
        std::raise(SIGKILL);
    }
    return result;
}

namespace vexlo::test {
namespace {

namespace fs = std::filesystem;

/// Another instance of the program, in a process of its own, which stops half-way through a write
/// until it is told to finish or is killed.
class Instance {
public:
    /// Runs `write` in the child. It calls `halfway()` once, which waits for the parent's word.
    explicit Instance(const std::function<void(const std::function<void()>& halfway)>& write) {
        if (::pipe(ready_) != 0 || ::pipe(go_) != 0) throw std::runtime_error("No pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("No fork");
        if (pid_ == 0) {
            try {
                write([this] {
                    char signal = 'r';
                    if (::write(ready_[1], &signal, 1) != 1 || ::read(go_[0], &signal, 1) != 1) {
                        ::_exit(3);
                    }
                });
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        char signal = 0;
        if (::read(ready_[0], &signal, 1) != 1) throw std::runtime_error("The instance died");
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() {
        if (pid_ > 0) Kill();
        for (int end : {ready_[0], ready_[1], go_[0], go_[1]}) ::close(end);
    }

    void Kill() {
        ::kill(pid_, SIGKILL);
        Wait();
    }

    /// Whether the rest of the write succeeded.
    bool Finish() {
        const char signal = 'g';
        return ::write(go_[1], &signal, 1) == 1 && Wait() == 0;
    }

private:
    int Wait() {
        int status = 0;
        ::waitpid(std::exchange(pid_, -1), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid_ = -1;
    int ready_[2]{-1, -1}, go_[2]{-1, -1};
};

/// A write that waits, flushed under its temporary name, before it puts the file in place.
std::function<void(const std::function<void()>&)> writing_halfway(fs::path target,
                                                                  std::string text) {
    return [target = std::move(target), text = std::move(text)](const auto& halfway) {
        FileReplacement file(target);
        file.Write(bytes_of(text));
        file.Flush();
        halfway();
        file.Commit();
    };
}

std::vector<std::string> temporary_names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".vexlo-")) names.push_back(name);
    }
    std::ranges::sort(names);
    return names;
}

std::vector<std::string> temporary_names(const TemporaryFolder& folder) {
    return temporary_names(folder.path());
}

/// What the hidden copies of files that pairs replaced hold.
std::vector<Bytes> hidden_copies(const fs::path& folder) {
    std::vector<Bytes> copies;
    for (const std::string& name : temporary_names(folder)) {
        if (name.find("-b") != std::string::npos) copies.push_back(read_file(folder / name));
    }
    return copies;
}

std::uintmax_t total_temporary(const fs::path& folder) {
    std::uintmax_t total = 0;
    for (const std::string& name : temporary_names(folder)) total += fs::file_size(folder / name);
    return total;
}

/// A kill half-way through a decryption, then a write by a second instance while a third one is
/// writing too: the killed one's plain text goes, the third's file stays and is put in place.
/// Where files can be written without a name, the kill leaves only a file that it had flushed.
void clear_after_a_kill(const fs::path& folder, bool without_nameless_files) {
    constexpr std::size_t plain_size = 2 << 20;
    const Bytes plain = seeded_bytes(plain_size);
    write_file(folder / "report.txt", plain);
    TAESEncryption aes;
    aes.SetKey(u"SIXTEEN LETTERS!");
    aes.EncryptFileW(folder / "report.txt", folder / "report.enc");
    fs::remove(folder / "report.txt");
    write_file(folder / "other.txt", bytes_of("old"));
    fs::permissions(folder / "other.txt", fs::perms{0644});

    {
        Instance killed([&](const std::function<void()>& halfway) {
            FileReplacement flushed(folder / "flushed.txt");
            flushed.Write(Bytes(1 << 20));
            flushed.Flush();
            aes.SetOnChange([&](TCryptBase*) {
                if (aes.Progress() >= 50) halfway();
            });
            aes.DecryptFileW(folder / "report.enc", folder / "report.txt");
        });
        killed.Kill();
    }
    const std::uintmax_t expected = (1 << 20) + (without_nameless_files ? plain_size / 2 : 0);
    ASSERT_GE(total_temporary(folder), expected) << "The kill left less than it would";
    const std::vector<std::string> left = temporary_names(folder);

    Instance third(writing_halfway(folder / "other.txt", "third"));
    std::vector<std::string> thirds;
    std::ranges::set_difference(temporary_names(folder), left, std::back_inserter(thirds));
    ASSERT_FALSE(thirds.empty());
    for (const std::string& name : thirds) {
        struct stat info {};
        ASSERT_EQ(::stat((folder / name).c_str(), &info), 0);
        // Private while it waits, where the file system keeps modes at all.
        if ((info.st_mode & 0777) != 0777) {
            EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
        }
    }

    {
        FileReplacement second(folder / "second.txt");
        second.Write(bytes_of("second"));
        second.Commit();
    }
    EXPECT_THAT(temporary_names(folder), testing::IsSupersetOf(thirds));
    EXPECT_LT(total_temporary(folder), 1 << 20) << "What the kill left is still there";

    EXPECT_TRUE(third.Finish());
    EXPECT_EQ(read_file(folder / "other.txt"), bytes_of("third"));
    if ((fs::status(folder / "second.txt").permissions() & fs::perms::all) != fs::perms::all) {
        EXPECT_EQ(fs::status(folder / "other.txt").permissions(), fs::perms{0644});
    }
    EXPECT_FALSE(fs::exists(folder / "report.txt"));
    EXPECT_FALSE(fs::exists(folder / "flushed.txt"));
    EXPECT_THAT(temporary_names(folder), testing::IsEmpty());
}

TEST(Leftovers, OfAKilledInstanceGoWithTheNextWriteAndOthersStay) {
    const TemporaryFolder folder;
    clear_after_a_kill(folder.path(), false);
}

TEST(Leftovers, OfAKilledInstanceGoFromATmpfs) {
    if (auto why = why_no_mounts()) GTEST_SKIP() << "No mounts: " << *why;
    const TmpfsFolder memory;
    clear_after_a_kill(memory.path(), false);
}

TEST(Leftovers, OfAKilledInstanceGoFromAStickWithoutNamelessFiles) {
    if (auto why = ExfatFolder::why_not()) GTEST_SKIP() << "No exFAT stick: " << *why;
    const ExfatFolder stick;
    clear_after_a_kill(stick.path(), true);
}

/// FUSE's exFAT gives each spelling of a path its own inode, and so its own lock.
TEST(Leftovers, OfALivingInstanceStayWhenItsFolderIsReachedUnderAnotherCase) {
    if (auto why = ExfatFolder::why_not()) GTEST_SKIP() << "No exFAT stick: " << *why;
    const ExfatFolder stick;
    fs::create_directory(stick / "Data");
    Instance writing(writing_halfway(stick / "Data/report.txt", "being written"));
    const std::vector<std::string> its_files = temporary_names(stick / "Data");
    ASSERT_FALSE(its_files.empty());

    FileReplacement other(stick / "DATA/other.txt");
    other.Commit();
    EXPECT_EQ(temporary_names(stick / "Data"), its_files);
    EXPECT_TRUE(writing.Finish());
    EXPECT_EQ(read_file(stick / "Data/report.txt"), bytes_of("being written"));
}

TEST(Leftovers, OfAKillGoWithTheNextWriteOfAProcessThatWroteThereMeanwhile) {
    const TemporaryFolder folder;
    FileReplacement mine(folder / "mine");
    mine.Flush();
    leave_a_killed_write(folder / "killed", bytes_of("plain"));
    mine.Commit();
    ASSERT_FALSE(temporary_names(folder).empty());

    FileReplacement next(folder / "next");
    next.Commit();
    EXPECT_THAT(temporary_names(folder), testing::IsEmpty());
}

/// The system's files tell no size, so they are read by lines.
std::string this_boot() {
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::string boot;
    std::getline(file, boot);
    return boot;
}

/// Only a holder that this program wrote whole, for a process that is gone, has files to clear:
/// names of our shape from anywhere else stay, and none of them stops or fails a write. A process
/// id that names a process of another start is one that was reused: its holder goes. One of
/// another sandbox goes only where its lock tells, having never been given up.
TEST(Leftovers, AreOnlyWhatAWholeHolderOfOursNamesAndNobodyHolds) {
    const TemporaryFolder folder;
    const std::string twenty_digits(20, '9');
    const std::string sandbox = fs::read_symlink("/proc/self/ns/pid").string();
    const std::string boot = this_boot() + "\n";
    const std::string whole = "vexlo holder 2\n" + boot + sandbox + "\n";
    const std::string gone = whole + "999999999\n\n";  // Above any system's highest id.
    const std::string afar = "vexlo holder 2\n" + boot + "pid:[1]\n999999999\n\n";
    const std::pair<const char*, std::string> planted[] = {
        {".vexlo-8", "vexlo holder 1\n" + boot + sandbox + "\n999999999\n\n"},
        {".vexlo-8-1", "left"},
        {".vexlo-11", afar + "lock given up\n"},
        {".vexlo-11-1", "left"},
        {".vexlo-9", gone},  // Linked below, so it could be someone else's.
        {".vexlo-9-1", "left"},
        {".vexlo-1", "left"},
        {".vexlo-2", whole + twenty_digits + "\n\n"},
        {".vexlo-3", this_boot() + "\n" + twenty_digits + "\n\n"},
        {".vexlo-4", whole + "1\n\n"},  // The first process lives.
        {".vexlo-1-2", "left"},
        {".vexlo-2-1", "left"},
        {".vexlo-3-j1", "left"},
        {".vexlo-4-1", "left"},
        {".vexlo-4-b1", "left"},
        {".vexlo-5-1", "left"},
        {".vexlo-6-1", "left"},
        {".vexlo-", "left"},
        {".vexlo-1a", "left"},
        {".vexlo-1-", "left"},
        {".vexlo-1-2.enc", "left"},
        {"vexlo-1", "left"},
        {".vexlo-5-x", "left"}};
    leave_a_killed_write(folder / "killed", bytes_of("plain"));
    const std::vector<std::string> killed = temporary_names(folder);
    for (const auto& [name, text] : planted) {
        write_file(folder / name, bytes_of(text));
        fs::permissions(folder / name, fs::perms{0600});
    }
    ASSERT_EQ(::mkfifo((folder / ".vexlo-6").c_str(), 0600), 0);
    fs::create_directory(folder / ".vexlo-7");
    fs::create_hard_link(folder / ".vexlo-9", folder / "link");
    std::vector<std::string> names;
    std::ranges::set_difference(temporary_names(folder), killed, std::back_inserter(names));
    ASSERT_EQ(killed.size(), 2u);
    const std::string reused = whole + std::to_string(::getpid()) + "\n1\n";
    for (const auto& [name, text] : {std::pair{".vexlo-10", reused},
                                     {".vexlo-10-1", "left"},
                                     {".vexlo-12", afar},
                                     {".vexlo-12-1", "left"}}) {
        write_file(folder / name, bytes_of(text));
        fs::permissions(folder / name, fs::perms{0600});
    }

    ::alarm(60);  // A holder opened so as to wait for a writer waits for ever.
    FileReplacement file(folder / "new");
    file.Commit();
    ::alarm(0);
    EXPECT_EQ(temporary_names(folder), names);
}

/// A writer that names a file while a clearer reads the folder, and is killed before the clearer
/// takes its holder: the file goes with the holder rather than outlive it, where no clearer would
/// ever take it.
TEST(Leftovers, NamedWhileTheirFolderIsReadGoWithTheirHolder) {
    const TemporaryFolder folder;
    const std::string sandbox = fs::read_symlink("/proc/self/ns/pid").string();
    const std::pair<fs::path, std::string> holder = {
        folder / ".vexlo-3", "vexlo holder 2\n" + this_boot() + "\n" + sandbox + "\n999999999\n\n"};
    const std::pair<fs::path, std::string> file = {folder / ".vexlo-3-1", "plain"};
    const auto plant = [](const std::pair<fs::path, std::string>& planted) {
        write_file(planted.first, bytes_of(planted.second));
        fs::permissions(planted.first, fs::perms{0600});
    };
    plant(holder);
    after_listing = [&] { plant(file); };
    FileReplacement next(folder / "next");
    next.Commit();
    EXPECT_THAT(temporary_names(folder), testing::IsEmpty());
}

/// A sandbox gives its processes ids of their own, which name other processes or none outside it:
/// a file that waits there with its holder's lock given up, as a zip's members do, stays.
TEST(Leftovers, OfAWriterInAnotherSandboxStayAfterItGivesUpItsLock) {
    if (auto why = why_no_mounts()) GTEST_SKIP() << "No namespaces: " << *why;
    const TemporaryFolder folder;
    Instance sandboxed([&](const std::function<void()>& halfway) {
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) throw std::runtime_error("No sandbox");
        const pid_t first = ::fork();
        if (first == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("proc", "/proc", "proc", 0, nullptr) != 0) {
                ::_exit(4);
            }
            try {
                FileReplacement file(folder / "report.txt");
                file.Write(bytes_of("from the sandbox"));
                file.Close();
                halfway();
                file.Commit();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(first, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("It failed");
    });
    ASSERT_FALSE(temporary_names(folder).empty());

    FileReplacement mine(folder / "mine");
    mine.Commit();
    EXPECT_TRUE(sandboxed.Finish());
    EXPECT_EQ(read_file(folder / "report.txt"), bytes_of("from the sandbox"));
}

/// A write of many files (a zip's members) waits under one holder a folder, which clears it once,
/// whether its files are named as they are closed or as they take their places.
TEST(Leftovers, OfAWriteOfManyFilesAreLookedForOnceAFolder) {
    const TemporaryFolder folder;
    std::deque<FileReplacement> files;
    for (int i = 0; i < 6; ++i) {
        FileReplacement& file = files.emplace_back(folder / std::to_string(i));
        if (i > 0) file.JoinWriteOf(files[i - 1]);
        file.Write(bytes_of("member"));
        if (i < 3) file.Close();
    }
    listings = 0;
    for (FileReplacement& file : files) file.Commit();
    EXPECT_EQ(listings, 0) << "The folder was cleared when the first was closed";
    files.clear();

    for (int i = 0; i < 6; ++i) {
        FileReplacement& file = files.emplace_back(folder / std::to_string(i));
        if (i > 0) file.JoinWriteOf(files[i - 1]);
        file.Write(bytes_of("member"));
    }
    listings = 0;
    for (FileReplacement& file : files) file.Commit();
    EXPECT_EQ(listings, 1);
}

TEST(Leftovers, TwoWritesThroughTwoMountsOfOneFolderBothComplete) {
    if (auto why = why_no_mounts()) GTEST_SKIP() << "No bind mounts: " << *why;
    const TemporaryFolder folder;
    const BindMount again(folder.path());
    FileReplacement one(folder / "one"), other(again.path() / "other");
    one.Write(bytes_of("one"));
    other.Write(bytes_of("other"));
    one.Flush();
    other.Flush();
    one.Commit();
    other.Commit();
    EXPECT_EQ(read_file(folder / "other"), bytes_of("other"));
    EXPECT_THAT(folder.Names(), testing::ElementsAre("one", "other"));
}

/// Two views of one folder, each through FUSE, with locks of their own: as two machines see one
/// share (sshfs, NFS without locks).
TEST(Leftovers, OfAWriterOnAnotherMachineStayWhereLocksAreNotShared) {
    if (auto why = FuseView::why_not()) GTEST_SKIP() << "No FUSE views: " << *why;
    const TemporaryFolder share;
    const FuseView here(share.path()), there(share.path());
    Instance afar([&](const std::function<void()>& halfway) {
        set_this_boot("another machine");
        writing_halfway(there / "report.txt", "from afar")(halfway);
    });
    const std::vector<std::string> its_files = temporary_names(share.path());
    ASSERT_FALSE(its_files.empty());
    leave_a_killed_write(there / "killed", bytes_of("plain"));

    FileReplacement mine(here / "mine");
    mine.Commit();
    EXPECT_EQ(temporary_names(share.path()), its_files) << "Only this machine's kill goes";
    EXPECT_TRUE(afar.Finish());
    EXPECT_EQ(read_file(share / "report.txt"), bytes_of("from afar"));
}

/// An AES-GCM pair in a folder of its own, whose replacement by a pair under another key a kill
/// cuts short inside the commit.
class GcmPair : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder);
        write_file(folder / "report.txt", plain);
        Encrypt(old_key);
        old_tag = read_file(folder / "report.tag");
    }

    void Encrypt(const Text& key) const {
        TAESGCM gcm;
        gcm.SetKey(key);
        gcm.EncryptAndGenerateFromFile(folder / "report.txt", folder / "report.enc",
                                       folder / "report.tag");
    }

    /// Encrypts under the new key, and is killed right after the commit's `renames`-th rename.
    void KillInsideTheCommit(int renames) const {
        EXPECT_EXIT((renames_before_kill = renames, Encrypt(new_key)),
                    testing::KilledBySignal(SIGKILL), "");
    }

    [[nodiscard]] crypto_status Decrypt(const Text& key) const {
        TAESGCM gcm;
        gcm.SetKey(key);
        return gcm.DecryptAndVerifyFromFile(folder / "report.enc", folder / "back.txt",
                                            folder / "report.tag");
    }

    const TemporaryFolder root;
    fs::path folder = root / "pair";
    const Bytes plain = seeded_bytes(100'000);
    const Text old_key = u"SIXTEEN LETTERS!", new_key = u"OTHER SIXTEEN...";
    Bytes old_tag;
};

TEST_F(GcmPair, ThatACrashLeftHalfNewIsPutBackBeforeItIsRead) {
    KillInsideTheCommit(1);
    ASSERT_NE(read_file(folder / "report.tag"), old_tag);

    EXPECT_EQ(Decrypt(old_key), 0);
    EXPECT_EQ(read_file(folder / "back.txt"), plain);
    EXPECT_EQ(read_file(folder / "report.tag"), old_tag);
    EXPECT_THAT(temporary_names(folder), testing::IsEmpty());
}

TEST_F(GcmPair, ThatACrashLeftHalfNewIsPutBackByAWriteBesideItWhereverItMoved) {
    KillInsideTheCommit(1);
    fs::rename(folder, root / "moved");
    folder = root / "moved";
    FileReplacement other(folder / "other.txt");
    other.Commit();
    EXPECT_EQ(read_file(folder / "report.tag"), old_tag);
    EXPECT_EQ(Decrypt(old_key), 0);
    EXPECT_THAT(temporary_names(folder), testing::IsEmpty());
}

TEST_F(GcmPair, ThatAnotherUserCouldHavePutThereIsNotPlayed) {
    if (::geteuid() != 0) GTEST_SKIP() << "Giving a file to another user needs root.";
    for (const char* given : {"-j", ""}) {
        KillInsideTheCommit(1);
        const Bytes new_tag = read_file(folder / "report.tag");
        for (const std::string& name : temporary_names(folder)) {
            const bool journal = name.find("-j") != std::string::npos;
            const bool holder = name.find('-') == name.rfind('-');
            if (*given ? journal : holder) {
                ASSERT_EQ(::chown((folder / name).c_str(), 65534, 65534), 0);
            }
        }
        FileReplacement::RecoverBeside(folder / "report.tag");
        EXPECT_EQ(read_file(folder / "report.tag"), new_tag) << given;
        EXPECT_THAT(hidden_copies(folder), testing::ElementsAre(old_tag)) << given;
        fs::remove_all(folder);
        SetUp();
    }
}

/// A journal that names a file of another holder, as the pair's copy or as its first file, could
/// be made to undo a pair that is whole, or to put a stranger's bytes in place: it is not played.
TEST_F(GcmPair, WhoseJournalNamesAFileOfAnotherHolderIsNotPlayed) {
    // What follows the second dash: "b" for the copy, "j" for the journal, "" for a waiting file.
    const auto of_kind = [](std::string_view kind) {
        return [kind](const std::string& name) {
            const std::size_t dash = name.find('-', std::string_view(".vexlo-").size());
            return dash != std::string::npos &&
                   (kind.empty() ? std::isdigit(name[dash + 1]) != 0
                                 : name.compare(dash + 1, kind.size(), kind) == 0);
        };
    };
    for (const char* kind : {"b", ""}) {
        KillInsideTheCommit(1);
        const Bytes new_tag = read_file(folder / "report.tag");
        const std::vector<std::string> left = temporary_names(folder);
        const auto journal = std::ranges::find_if(left, of_kind("j"));
        const auto named = std::ranges::find_if(left, of_kind(kind));
        ASSERT_NE(journal, left.end());
        ASSERT_NE(named, left.end()) << kind;
        const std::string foreign = std::string(".vexlo-1-") + kind + "1";
        fs::rename(folder / *named, folder / foreign);
        const Bytes bytes = read_file(folder / *journal);
        std::string text(bytes.begin(), bytes.end());
        text.replace(text.find(*named), named->size(), foreign);
        write_file(folder / *journal, bytes_of(text));

        FileReplacement::RecoverBeside(folder / "report.tag");
        EXPECT_EQ(read_file(folder / "report.tag"), new_tag) << kind;
        fs::remove_all(folder);
        SetUp();
    }
}

TEST_F(GcmPair, WhoseTagHasMovedAwayKeepsTheOldTagHidden) {
    KillInsideTheCommit(1);
    fs::create_directory(root / "elsewhere");
    for (const char* name : {"report.enc", "report.tag"}) {
        fs::rename(folder / name, root / "elsewhere" / name);
    }
    FileReplacement other(folder / "other.txt");
    other.Commit();
    EXPECT_THAT(hidden_copies(folder), testing::ElementsAre(old_tag));
}

/// A step of the undo that fails leaves the old tag where it can be had, and tells.
TEST_F(GcmPair, ThatCannotBePutBackKeepsTheOldTag) {
    // In the commit: the tag is in place, the output is refused, and so is the old tag's return.
    renames_before_failure = 1;
    EXPECT_THAT(raised_message([&] { Encrypt(new_key); }),
                testing::HasSubstr("could not be put back"));
    renames_before_failure = -1;
    const std::vector<std::string> left = temporary_names(folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(read_file(folder / left[0]), old_tag);
    fs::rename(folder / left[0], folder / "report.tag");

    // After a crash: the journal's step fails, and is taken again by the next clearer.
    KillInsideTheCommit(1);
    renames_before_failure = 0;
    FileReplacement::RecoverBeside(folder / "report.tag");
    renames_before_failure = -1;

    EXPECT_NE(read_file(folder / "report.tag"), old_tag);
    FileReplacement::RecoverBeside(folder / "report.tag");
    EXPECT_EQ(read_file(folder / "report.tag"), old_tag);
    EXPECT_THAT(temporary_names(folder), testing::IsEmpty());
}

TEST_F(GcmPair, ThatAFullDiskStopsLeavesNothingHidden) {
    const Bytes old_output = read_file(folder / "report.enc");
    write_file(folder / "report.txt", bytes_of("short"));
    {
        // Room for the new output and tag, not for the journal.
        const FullDisk disk(100);
        EXPECT_THROW(Encrypt(new_key), EFileError);
    }
    EXPECT_EQ(read_file(folder / "report.tag"), old_tag);
    EXPECT_EQ(read_file(folder / "report.enc"), old_output);
    EXPECT_THAT(temporary_names(folder), testing::IsEmpty());
}

TEST_F(GcmPair, ThatACrashLeftWholeStaysNew) {
    KillInsideTheCommit(2);
    EXPECT_EQ(Decrypt(new_key), 0);
    EXPECT_EQ(read_file(folder / "back.txt"), plain);
    EXPECT_THAT(temporary_names(folder), testing::IsEmpty());
}

TEST_F(GcmPair, ThatACrashLeftHalfMadeGoes) {
    for (const char* name : {"report.enc", "report.tag"}) fs::remove(folder / name);
    KillInsideTheCommit(1);
    ASSERT_TRUE(fs::exists(folder / "report.tag"));
    FileReplacement::RecoverBeside(folder / "report.tag");
    EXPECT_FALSE(fs::exists(folder / "report.tag"));
    EXPECT_THAT(temporary_names(folder), testing::IsEmpty());
}

/// A share that shows every file as one user's (SMB, NFS that squashes its users) may let others
/// make files beside the user's that they could not change: a journal there could be a stranger's,
/// and is not played. The old tag stays in its hidden copy.
class GcmPairOnAShare : public GcmPair {
protected:
    void SetUp() override {
        if (auto why = FuseView::why_not()) GTEST_SKIP() << "No FUSE views: " << *why;
        view.emplace(root.path(), "--force-user=nobody --force-group=nogroup");
        folder = view->path() / "pair";
        GcmPair::SetUp();
    }

    std::optional<FuseView> view;
};

TEST_F(GcmPairOnAShare, ThatShowsOneOwnerForEveryFileIsNotPutBackByItsJournal) {
    KillInsideTheCommit(1);
    const Bytes new_tag = read_file(folder / "report.tag");
    FileReplacement::RecoverBeside(folder / "report.tag");
    EXPECT_EQ(read_file(folder / "report.tag"), new_tag);
    EXPECT_THAT(hidden_copies(folder), testing::ElementsAre(old_tag));
}

/// FAT-like mounts show one owner and mode for every file, whatever the umask or the user.
class GcmPairOnAStick : public testing::TestWithParam<const char*> {};

TEST_P(GcmPairOnAStick, IsReplacedWithoutHardLinksAndPutBackAfterACrash) {
    if (auto why = ExfatFolder::why_not()) GTEST_SKIP() << "No exFAT stick: " << *why;
    const ExfatFolder stick(GetParam());
    write_file(stick / "report.txt", bytes_of("plain"));
    const auto encrypt = [&](const Text& key) {
        TAESGCM gcm;
        gcm.SetKey(key);
        gcm.EncryptAndGenerateFromFile(stick / "report.txt", stick / "report.enc",
                                       stick / "report.tag");
    };
    encrypt(u"SIXTEEN LETTERS!");
    encrypt(u"OTHER SIXTEEN...");
    EXPECT_EXIT((renames_before_kill = 1, encrypt(u"THIRD SIXTEEN..!")),
                testing::KilledBySignal(SIGKILL), "");

    TAESGCM gcm;
    gcm.SetKey(u"OTHER SIXTEEN...");
    EXPECT_EQ(gcm.DecryptAndVerifyFromFile(stick / "report.enc", stick / "back.txt",
                                           stick / "report.tag"),
              0);
    EXPECT_EQ(read_file(stick / "back.txt"), bytes_of("plain"));
    EXPECT_THAT(temporary_names(stick.path()), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Mounted, GcmPairOnAStick,
                         testing::Values("", "umask=022", "umask=077", "uid=65534,gid=65534"));

}  // namespace
}  // namespace vexlo::test
