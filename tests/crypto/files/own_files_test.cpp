/*
 * Claims names in a folder through OwnFiles objects, then tries to write files or make folders
 * there by many different paths, and expects each attempt either to be refused with a fixed text
 * or to go through. Two helpers turn an attempt into a string, the exception's message or "no
 * exception", so both outcomes are compared the same way. The claims are not handed to the writing
 * code unless a test passes an owner, so a live claim has to be found from the path alone. For
 * that reason each test keeps its claims in locals that outlive the attempts.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include "crypto/files/FileReplacement.h"
#include "crypto/files/OwnFiles.h"
#include "tests/support/Mounts.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

namespace fs = std::filesystem;

// The claims get this text as their explanation and the tests look for it in the message, so a
// failure for some other reason, such as a missing folder, does not pass as a refusal.
const char* const refusal = "is one of this test's own files";

/// The message of writing `path`, or "no exception".
std::string written(const fs::path& path, const OwnFiles* owner = nullptr) {
    // All three steps run inside the lambda, so it makes no difference whether the constructor,
    // Write or Commit raises. A null `owner` stands for a writer that holds no claim.
    return raised_message([&] {
        FileReplacement file(path, FileReplacement::Permissions::keep, owner);
        file.Write(bytes_of("new"));
        file.Commit();
    });
}

std::string folder_made(const fs::path& path) {
    return raised_message([&] {
        // The helper does not look at `error`, so a refusal has to arrive as an exception to be
        // seen.
        std::error_code error;
        create_folder(path, error);
    });
}

/// A table and the key store, as the program claims them.
struct Owners {
    // The table is claimed by exact names, the keys by patterns whose star covers the changing
    // part. Both arguments may be the same folder, as in some tests below.
    explicit Owners(const fs::path& data, const fs::path& config)
        : table(data, {"Table.cds", "Table.cds-journal", "Table.cds-wal", "Table.cds-shm"},
                refusal),
          keys(config, {"sealing-key-*.key", "sealing-key-*.keychain", "sealing-key-*.abandoned"},
               refusal) {}
    OwnFiles table, keys;
};

TEST(OwnFiles, AreKnownByEveryPathThatLeadsToThem) {
    const TemporaryFolder root;
    for (const char* folder : {"data", "config", "other"}) fs::create_directory(root / folder);
    write_file(root / "data/Table.cds", bytes_of("rows"));
    write_file(root / "config/sealing-key-0123456789abcdef.key", bytes_of("key"));
    fs::create_directory_symlink(root / "data", root / "other/data-link");
    fs::create_symlink(root / "data/Table.cds", root / "other/table-link");
    // A hard link has another name in another folder, so neither the path nor its resolved form
    // leads to the claim. The identity of the file itself has to give it away.
    fs::create_hard_link(root / "data/Table.cds", root / "other/table-hard");
    fs::create_hard_link(root / "config/sealing-key-0123456789abcdef.key", root / "other/key-hard");
    const Owners owners(root / "data", root / "config");

    // Each path is paired with whether it must be refused. The -wal and -journal files do not
    // exist, so they have to be recognised by folder and name. The cases that pass show that a
    // longer name is free, and that a name claimed in one folder is free in another:
    // config/Table.cds is not the table, as that is claimed in data.
    const std::pair<fs::path, bool> cases[] = {
        {"data/Table.cds", true},
        {"data/Table.cds-journal", true},
        {"data/Table.cds-wal", true},
        {"data/../data/./Table.cds-shm", true},
        {"other/data-link/Table.cds-wal", true},
        {"other/table-link", true},
        {"other/table-hard", true},
        {"other/key-hard", true},
        {"config/sealing-key-fedcba9876543210.keychain", true},
        {"config/sealing-key-ffffffffffffffff.key", true},
        {"config/sealing-key-00112233445566ff.abandoned", true},
        {"data/Table.cds.enc", false},
        {"data/Table.cds-journal.dec", false},
        {"data/sealing-key-0123456789abcdef.key", false},
        {"config/Table.cds", false},
        {"other/Table.cds", false},
    };
    for (const auto& [path, is_own] : cases) {
        const std::string message = written(root / path);
        EXPECT_EQ(message.find(refusal) != std::string::npos, is_own) << path << ": " << message;
    }
    // The refused attempts, those through links included, must neither change the existing file
    // nor leave a new one behind.
    EXPECT_EQ(read_file(root / "data/Table.cds"), bytes_of("rows"));
    EXPECT_FALSE(fs::exists(root / "data/Table.cds-wal"));

    // Folders are made through the same check.
    EXPECT_THAT(folder_made(root / "data/Table.cds-journal"), testing::HasSubstr(refusal));
    // With a trailing slash, filename() of the path is empty, so the check has to look past the
    // slash to find the name.
    EXPECT_THAT(folder_made(root / "data/Table.cds-wal/"), testing::HasSubstr(refusal));
    EXPECT_FALSE(fs::exists(root / "data/Table.cds-journal"));
    EXPECT_EQ(folder_made(root / "data/Table.cds.d"), "no exception");
}

TEST(OwnFiles, AreWrittenByTheirOwnerAndByNoOtherOwner) {
    const TemporaryFolder root;
    const Owners first(root.path(), root.path());
    // Claims the same names in the same folder as `first`, and both stay alive together.
    const Owners second(root.path(), root.path());  // Another window of the program, say.
    const OwnFiles stranger(root.path(), {"token.ini"}, refusal);

    EXPECT_EQ(written(root / "sealing-key-0123456789abcdef.key", &first.keys), "no exception");
    // One matching claim is enough to write, even while another object claims the same name.
    EXPECT_EQ(written(root / "sealing-key-0123456789abcdef.key", &second.keys), "no exception");
    // Holding some claim in the folder is not enough: token.ini is the one name `stranger` owns,
    // and the next check tries the reverse.
    EXPECT_THAT(written(root / "sealing-key-0123456789abcdef.key", &stranger),
                testing::HasSubstr(refusal));
    EXPECT_THAT(written(root / "token.ini", &first.keys), testing::HasSubstr(refusal));

    // A claim ends with the last of its copies.
    {
        // The folder does not exist yet when it is claimed, and the star covers whatever name may
        // appear in it.
        const OwnFiles gone(root / "gone", {"*"}, refusal);
        const OwnFiles copy = gone;
        static_cast<void>(copy);
    }
    // Both copies are destroyed by now, so a name that the star would have covered can be written.
    fs::create_directory(root / "gone");
    EXPECT_EQ(written(root / "gone/anything"), "no exception");
}

TEST(OwnFiles, AreComparedAsTheirFolderComparesNames) {
    if (auto why = ExfatFolder::why_not()) GTEST_SKIP() << "No exFAT stick: " << *why;
    const ExfatFolder stick;
    const TemporaryFolder linux_folder;
    for (const fs::path& folder : {stick.path(), linux_folder.path()}) {
        write_file(folder / "VexloHist.cds", bytes_of("rows"));
    }
    const OwnFiles on_stick(stick.path(), {"VexloHist.cds", "VexloHist.cds-journal"}, refusal);
    const OwnFiles at_home(linux_folder.path(), {"VexloHist.cds"}, refusal);

    // These differ from the claimed names by case, by a dotless ı, whose capital is I, by the
    // ligature ﬆ, which folds to "st", and by a trailing dot and space.
    for (const char* name : {"vexlohist.CDS", "VEXLOHIST.CDS-JOURNAL", "vexlohıst.cds",
                             "VexloHiﬆ.cds", "VexloHist.cds. "}) {
        EXPECT_THAT(written(stick / name), testing::HasSubstr(refusal)) << name;
    }
    EXPECT_EQ(read_file(stick / "VexloHist.cds"), bytes_of("rows"));
    EXPECT_THAT(folder_made(stick / "vexlohist.cds-Journal"), testing::HasSubstr(refusal));
    // A folder that tells case apart has room for both.
    EXPECT_EQ(written(linux_folder / "vexlohist.CDS"), "no exception");
}

TEST(OwnFiles, AreKnownThroughASecondMountOfTheirFolder) {
    if (auto why = why_no_mounts()) GTEST_SKIP() << "No bind mounts: " << *why;
    const TemporaryFolder data, config;
    const Owners owners(data.path(), config.path());
    // The second mounts are made after the claims, so the claims cannot have recorded these paths.
    const BindMount data_again(data.path());
    const BindMount config_again(config.path());

    EXPECT_THAT(written(data_again.path() / "Table.cds-wal"), testing::HasSubstr(refusal));
    EXPECT_THAT(written(config_again.path() / "sealing-key-ffffffffffffffff.key"),
                testing::HasSubstr(refusal));
    EXPECT_THAT(folder_made(data_again.path() / "Table.cds"), testing::HasSubstr(refusal));
    EXPECT_EQ(written(data_again.path() / "notes.txt"), "no exception");
    // The permitted file shows up in the original folder, which proves that the mount leads there,
    // and the refused ones left nothing.
    EXPECT_THAT(data.Names(), testing::ElementsAre("notes.txt"));
    EXPECT_THAT(config.Names(), testing::IsEmpty());
}

TEST(OwnFiles, AreKnownThroughAFuseViewOfTheirFolder) {
    if (auto why = FuseView::why_not()) GTEST_SKIP() << "No FUSE views: " << *why;
    const TemporaryFolder data, copy;
    write_file(data / "Table.cds", bytes_of("rows"));
    const Owners owners(data.path(), data.path());
    // A FUSE mount has a device number of its own, so comparing device and inode does not connect
    // the view with the folder behind it.
    const FuseView view(data.path());

    EXPECT_THAT(written(view / "Table.cds"), testing::HasSubstr(refusal));
    EXPECT_THAT(written(view / "Table.cds-wal"), testing::HasSubstr(refusal));
    EXPECT_EQ(written(view / "notes.txt"), "no exception");
    // A folder that only holds a file of the same name is another folder.
    write_file(copy / "Table.cds", bytes_of("rows"));
    EXPECT_EQ(written(copy / "Table.cds"), "no exception");
    EXPECT_EQ(read_file(data / "Table.cds"), bytes_of("rows"));
    EXPECT_THAT(data.Names(), testing::ElementsAre("Table.cds", "notes.txt"));
}

TEST(OwnFiles, PatternsMatchWholeNames) {
    // Name, pattern, whether case is folded, and the expected answer. The star may stand for
    // nothing, as in "sealing-key-.key". It must also stretch past a first fit: for "a.key.key" it
    // has to cover "a.key", or a second ".key" would be left over. The long ſ equals s once case
    // is folded.
    const std::tuple<const char*, const char*, bool, bool> cases[] = {
        {"sealing-key-01.key", "sealing-key-*.key", false, true},
        {"sealing-key-.key", "sealing-key-*.key", false, true},
        {"sealing-key-01.key.enc", "sealing-key-*.key", false, false},
        {"Sealing-Key-01.KEY", "sealing-key-*.key", false, false},
        {"Sealing-Key-01.KEY", "sealing-key-*.key", true, true},
        {"ſealing-key-01.key", "sealing-key-*.key", true, true},
        {"a.key.key", "*.key", false, true},
        {"Options.cds", "Options.cds", false, true},
        {"Options.cds-wal", "Options.cds", false, false},
    };
    for (const auto& [name, pattern, fold, matches] : cases) {
        EXPECT_EQ(OwnFiles::Matches(name, pattern, fold), matches) << name << " " << pattern;
    }
}

}  // namespace
}  // namespace vexlo::test
