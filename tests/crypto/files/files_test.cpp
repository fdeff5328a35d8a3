/*
 * Exercises atomic file replacement and the helpers around it against a real temporary folder. A
 * replacement is written, optionally flushed, then committed, and the tests stop that sequence at
 * different points to check that the target keeps either its old content or the whole new one. The
 * fixture starts each test with one file holding "old", so a failed write shows up as changed
 * content or an extra name. The last test needs no folder and feeds a stream pump from memory.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include "crypto/base/MiscObj.h"
#include "crypto/files/FileReplacement.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

class Files : public testing::Test {
protected:
    Files() { write_file(target, bytes_of("old")); }

    // If Write or Commit throws, unwinding destroys the uncommitted replacement, so callers can
    // check the folder straight after the exception.
    static void Replace(const fs::path& path, ByteView bytes,
                        FileReplacement::Permissions permissions = {}) {
        FileReplacement file(path, permissions);
        file.Write(bytes);
        file.Commit();
    }

    // ElementsAre matches the complete listing, so any stray file beside the target fails the
    // check too.
    void ExpectUntouched() {
        EXPECT_EQ(read_file(target), bytes_of("old"));
        EXPECT_THAT(folder.Names(), ElementsAre("target"));
    }

    TemporaryFolder folder;
    // Must stay declared after folder, because members are initialised in declaration order and
    // this one is built from it.
    fs::path target = folder / "target";
};

TEST_F(Files, ReplacedFileKeepsItsPermissionsAndNewOneIsPrivate) {
    fs::permissions(target, fs::perms{0750});
    Replace(target, bytes_of("new"));
    EXPECT_EQ(read_file(target), bytes_of("new"));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms{0750});

    Replace(target, {}, FileReplacement::Permissions::owner_only);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms{0600});

    // 255 bytes is the usual limit for one file name on Linux, so a waiting name made by
    // lengthening the target's would not fit.
    const std::string longest(255, 'n');
    Replace(folder / longest, {});
    EXPECT_EQ(fs::status(folder / longest).permissions(), fs::perms{0600});
    EXPECT_THAT(folder.Names(), ElementsAre(longest, "target"));
}

TEST_F(Files, AbandonedOrFailedReplacementLeavesNothing) {
    {
        FileReplacement file(target);
        file.Write(bytes_of("new"));
        file.Flush();
    }
    {
        const FullDisk disk(100);
        EXPECT_THROW(Replace(target, Bytes(101)), EFileError);
    }
    ExpectUntouched();
}

TEST_F(Files, CompanionIsPutBackWhenTheOtherFileFails) {
    // Covers both ways back: an existing companion must hold "old" again, and one that did not
    // exist must be gone.
    for (const fs::path& companion_path : {target, folder / "new"}) {
        const TemporaryFolder doomed;
        FileReplacement file(doomed / "file");
        file.Flush();
        // Only the last step can notice that the flushed file has gone.
        fs::remove(doomed / doomed.Names().back());

        FileReplacement companion(companion_path);
        EXPECT_THROW(file.CommitWith(companion), EFileError);
        ExpectUntouched();
    }
}

TEST_F(Files, KilledWriterLeavesTheTargetIntact) {
    // The statement runs in a child process, where SIGKILL lets no destructor clean up; the parent
    // then reads the target.
    EXPECT_EXIT(
        {
            FileReplacement file(target);
            file.Write(bytes_of("new"));
            std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(read_file(target), bytes_of("old"));
}

TEST_F(Files, WhatIsNotARegularFileIsRefused) {
    const TemporaryFolder odd;
    fs::create_symlink(target, odd / "link");
    ASSERT_EQ(::mkfifo((odd / "pipe").c_str(), 0600), 0);

    // The final {} is an empty path.
    for (const fs::path& path : {odd.path(), odd / "link", odd / "pipe", odd / "no/such", {}}) {
        EXPECT_THROW(Replace(path, {}), EFileError) << path;
    }
    // Opening a pipe for reading normally blocks until a writer appears, so a plain open would
    // hang here instead of throwing.
    for (const fs::path& path : {odd.path(), odd / "pipe", odd / "missing"}) {
        EXPECT_THROW(TFileStream{path}, EFileError) << path;
    }
    ExpectUntouched();
}

/// Whatever spelling a case-ignoring file system takes for one of the hidden names that writes
/// wait in is refused for a file and a folder alike; names that merely look like them are not.
TEST_F(Files, NamesOfTheHiddenShapeAreRefusedInEverySpelling) {
    for (const char* name :
         {".vexlo-5", ".VEXLO-5-1", ".Vexlo-5-j3.", ".vexlo-5-B2 ", ".vexlo-5-1. ."}) {
        EXPECT_THROW(Replace(folder / name, bytes_of("planted")), ETemporaryName) << name;
        std::error_code error;
        EXPECT_THROW(create_folder(folder / name, error), ETemporaryName) << name;
        // Appending "" adds a trailing slash, which leaves filename() empty, so the check has to
        // look at the component before it.
        EXPECT_THROW(create_folder(folder / name / "", error), ETemporaryName) << name;
    }
    ExpectUntouched();
    for (const char* name :
         {".vexlo-", ".vexlo-5a", "vexlo-5", ".vexlo-5-x", ".vexlo-5.txt", "a.vexlo-5"}) {
        EXPECT_NO_THROW(Replace(folder / name, bytes_of("fine"))) << name;
    }
}

TEST_F(Files, SameFileGoesByIdentity) {
    fs::create_hard_link(target, folder / "hard");
    fs::create_symlink(target, folder / "soft");
    fs::create_directory_symlink(folder.path(), folder / "here");

    EXPECT_TRUE(same_file(target, folder / "hard"));
    EXPECT_TRUE(same_file(target, folder / "soft"));
    // Neither path exists, so there is no inode to compare; the answer has to come from the parent
    // folder, reached here through a link.
    EXPECT_TRUE(same_file(folder / "new", folder / "here/new"));
    EXPECT_TRUE(same_file("new", "./new"));
    EXPECT_FALSE(same_file(target, folder / "new"));
    EXPECT_FALSE(same_file("", ""));
}

TEST(Pump, FillsChunksFromShortReadsAndReportsProgress) {
    struct Trickle : TMemoryStream {
        using TMemoryStream::TMemoryStream;
        // Gives one byte at most per call. first(1) needs a non-empty buffer, so Pump must never
        // ask for zero bytes.
        std::size_t Read(ByteSpan buffer) override { return TMemoryStream::Read(buffer.first(1)); }
    };
    struct Component : TStreamComponent {
        using TStreamComponent::Pump;
    } component;
    std::vector<int> progress;
    component.SetOnChange([&](TCryptBase*) { progress.push_back(component.Progress()); });
    const auto chunks_of = [&](std::size_t size) {
        Trickle source{Bytes(size)};
        std::vector<std::size_t> sizes;
        component.Pump(source, 4, [&](ByteSpan chunk) { sizes.push_back(chunk.size()); });
        return sizes;
    };

    EXPECT_THAT(chunks_of(10), ElementsAre(4, 4, 2));
    // Four of 10 bytes is 40 percent, eight is 80. The vector gathers values across calls, so this
    // check must precede the next chunks_of.
    EXPECT_THAT(progress, ElementsAre(40, 80, 100));
    // A chunk shorter than 4 marks the end, so an exact multiple finishes with an empty one.
    EXPECT_THAT(chunks_of(8), ElementsAre(4, 4, 0));
    EXPECT_THAT(chunks_of(0), ElementsAre(0));
    EXPECT_EQ(component.Progress(), 100);
}

}  // namespace
}  // namespace vexlo::test
