/*
 * Checks how `TZipFile` writes, reads and extracts, using the zip and unzip programs, hand-made
 * archives, tight limits and a killed process. `forge` turns a list of `Forged` members into the
 * bytes of a zip, and `Extract` stores them as in.zip in the test's own folder, extracts them and
 * returns the error text, or "no exception". Many tests then compare `root.Names()` with an exact
 * listing, so a stray temporary file or folder fails them as surely as a wrong message.
 */
#include <QDataStream>
#include <csignal>
#include <optional>

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/conversions.h"
#include "platform/zip/ZipFile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"
#include "tests/support/programs.h"
#include "tests/support/qt_printers.h"

namespace vexlo::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

/// A stored member whose header may lie.
struct Forged {
    QByteArray name;
    QByteArray data = "payload";
    // Goes into the upper half of the external attributes, where a zip made on Unix keeps file
    // type and permissions.
    quint32 mode = S_IFREG | 0644;
    quint16 flags = 0;
    quint16 method = 0;
    // When unset, `forge` computes the true CRC-32 of `data`.
    std::optional<quint32> checksum = {};
    // The unpacked size to declare. When unset it is the length of `data`, which is right for a
    // stored member but not for a deflated one.
    std::optional<quint64> size = {};
};

/// Lays a zip out by hand, since no honest writer makes these.
QByteArray forge(const std::vector<Forged>& members) {
    // The type of each argument sets its width, so the casts in the calls matter: `quint16` gives
    // 2 bytes, `quint32` 4 and `quint64` 8, all little-endian as zip requires.
    const auto pack = [](auto... numbers) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::LittleEndian);
        (stream << ... << numbers);
        return bytes;
    };
    QByteArray body;
    QByteArray directory;
    for (const Forged& member : members) {
        const quint32 checksum =
            member.checksum.value_or(crc32(0, view_of(member.data).data(), member.data.size()));
        // The extra field holds just the unpacked size, in 8 bytes. The header's own size field is
        // filled with ones, which sends the reader here, so a member can claim far more than 4
        // GiB.
        const QByteArray zip64 =
            pack(quint16(1), quint16(8), member.size.value_or(member.data.size()));
        // These 26 bytes are the same in the local header and the directory entry, so both places
        // tell the same lie. 0x00210000 is midnight on 1 January 1980, the earliest date the
        // format can express.
        const QByteArray header =
            pack(quint16(45), member.flags, member.method, quint32(0x00210000), checksum,
                 quint32(member.data.size()), ~quint32(0), quint16(member.name.size()),
                 quint16(zip64.size()));
        // The directory entry must be built before `body` grows, because `body.size()` is at this
        // point the offset of the member's local header.
        directory += "PK\1\2\x2d\3" + header + QByteArray(6, 0) +
                     pack(member.mode << 16, quint32(body.size())) + member.name + zip64;
        body += "PK\3\4" + header + member.name + zip64 + member.data;
    }
    const auto count = static_cast<quint16>(members.size());
    // For a single member "a" with the default data, the body is 30 + 1 + 12 + 7 = 50 bytes, the
    // directory 46 + 1 + 12 = 59 and this end record 22, which makes 131.
    return body + directory + "PK\5\6" +
           pack(quint32(0), count, count, quint32(directory.size()), quint32(body.size()),
                quint16(0));
}

class Zip : public testing::Test {
protected:
    QString At(const fs::path& name) const { return from_path(root / name); }

    std::string Extract(const std::vector<Forged>& members, const fs::path& folder) const {
        write_file(root / "in.zip", view_of(forge(members)));
        return raised_message([&] { TZipFile(At("in.zip")).ExtractZipFile(At(folder)); });
    }

    TemporaryFolder root;
    const Bytes noise = seeded_bytes(600'000);
};

TEST_F(Zip, UnzipAcceptsOurs) {
    write_file(root / "source", noise);
    TZipFile::Write(
        At("out.zip"),
        {{"z.enc", At("source")}, {"empty", QByteArray()}, {"key.Txt", QByteArray("line")}});

    const QString listing = run_program("unzip", {"-Z", At("out.zip")});
    // Checks the order of the members, that the file is private to its owner, and that the two
    // members with content are deflated.
    EXPECT_THAT(listing.toStdString(),
                testing::ContainsRegex("-rw-------.* def. .* z.enc\n.* empty\n.* def. .* key.Txt"));
    run_program("unzip", {At("out.zip"), "-d", At("out")});
    EXPECT_EQ(read_file(root / "out/z.enc"), noise);
    EXPECT_EQ(read_file(root / "out/empty"), Bytes());
    EXPECT_EQ(read_file(root / "out/key.Txt"), bytes_of("line"));
}

TEST_F(Zip, AcceptsWhatZipPacks) {
    fs::create_directories(root / "in/sub/hollow");
    write_file(root / "in/noise", noise);
    write_file(root / "in/sub/text", Bytes(5000, 'a'));
    // Plain, stored, Zip64, and with sizes after the data.
    for (const QString option : {"-6", "-0", "-fz", "-fd"}) {
        SCOPED_TRACE(option.toStdString());
        // Runs inside "in" so that the names are relative to it, hence the "../" that puts the
        // archive beside the folder.
        run_program("zip", {"-r", option, "../theirs" + option + ".zip", "."}, At("in"));
        const TZipFile zip(At("theirs") + option + ".zip");
        const TemporaryFolder out;
        zip.ExtractZipFile(from_path(out / "new/x/"));
        // The target and its parent did not exist, and the empty folder "hollow" must be recreated
        // too.
        EXPECT_THAT(out.Names(), ElementsAre("new", "new/x", "new/x/noise", "new/x/sub",
                                             "new/x/sub/hollow", "new/x/sub/text"));
        EXPECT_EQ(read_file(out / "new/x/noise"), noise);
        EXPECT_EQ(zip.Read("sub/text", 5000), QByteArray(5000, 'a'));
    }
}

TEST_F(Zip, ReadsOneMemberByItsExactName) {
    const QString name = "ключ 鍵.enc";
    TZipFile::Write(At("a.zip"), {{name, QByteArray("12345")}, {"sub/b", QByteArray()}});
    const TZipFile zip(At("a.zip"));
    EXPECT_TRUE(zip.Contains(name));
    EXPECT_FALSE(zip.Contains("b"));
    EXPECT_EQ(zip.Read(name, 5), "12345");
    // The second argument is the largest size the caller accepts: 5 is enough for these 5 bytes, 4
    // raises.
    EXPECT_THAT(raised_message([&] { (void)zip.Read(name, 4); }), HasSubstr("too large"));
    EXPECT_THAT(raised_message([&] { (void)zip.Read("b", 4); }), HasSubstr("missing"));
}

TEST_F(Zip, FailedWriteKeepsTheEarlierZip) {
    write_file(root / "a.zip", bytes_of("earlier"));
    const ZipMember big{"big", to_byte_array(noise)};
    // "big" alone exceeds the limit of 100,000 bytes. Where the expected complaint is about
    // another member, that one must therefore be found before "big" is written out, or "File too
    // large" would come first.
    const std::pair<std::vector<ZipMember>, const char*> cases[] = {
        {{big, big}, "occurs twice"},
        {{big, {"b", At("absent")}}, "absent\". No such file"},
        {{big, {"b", At(".")}}, "Is a directory"},
        {{{"../b", QByteArray()}}, "outside"},
        {{{"", QByteArray()}}, "no name"},
        {{}, "at least one"},
        {{big}, "File too large"},
    };
    for (const auto& entry : cases) {
        const std::string message = raised_message([&] {
            const FullDisk full(100'000);
            TZipFile::Write(At("a.zip"), entry.first);
        });
        EXPECT_THAT(message, HasSubstr(entry.second));
        EXPECT_EQ(read_file(root / "a.zip"), bytes_of("earlier"));
        // A failed write must also remove whatever it had begun beside the old zip.
        EXPECT_THAT(root.Names(), ElementsAre("a.zip"));
    }
}

TEST_F(Zip, HostileMemberChangesNothing) {
    fs::create_directories(root / "out/folder");
    fs::create_directory(root / "outside");
    write_file(root / "out/old", bytes_of("old"));
    write_file(root / "outside/victim", bytes_of("victim"));
    // `Extract` will write this file, so it has to exist before the names are recorded for
    // comparison.
    write_file(root / "in.zip", {});
    fs::create_directory_symlink(root / "outside", root / "out/door");
    fs::create_symlink(root / "outside/victim", root / "out/link");
    const auto before = root.Names();

    // Without its length and wrapping, this is bare Deflate.
    const QByteArray bomb = qCompress(QByteArray(1'000'000, 0)).mid(6).chopped(4);
    // Names are compared after tidying, so "./sub//new" is the same as "sub/new". "sub" and
    // "old/below" clash with the two good members, which need "sub" as a folder and "old" as a
    // file. The 300-byte name exceeds the usual limit of 255.
    const std::pair<Forged, const char*> cases[] = {
        {{"../outside/victim"}, "outside the folder"},
        {{"sub/../../evil"}, "outside the folder"},
        {{"../evil/"}, "outside the folder"},
        {{At("outside/victim").toUtf8()}, "outside the folder"},
        {{"."}, "no name"},
        {{"old"}, "occurs twice"},
        {{"./sub//new"}, "occurs twice"},
        {{.name = "way", .data = "../outside", .mode = S_IFLNK | 0777}, "link or a special"},
        {{.name = "pipe", .mode = S_IFIFO | 0644}, "link or a special"},
        {{"door/victim"}, "It is a link"},
        {{"link"}, "not a regular file"},
        {{"folder"}, "not a regular file"},
        {{"sub"}, "not a regular file"},
        {{"old/below"}, "Cannot extract into folder"},
        {{QByteArray(300, 'n')}, "too long"},
        {{.name = "x", .flags = 1}, "is encrypted"},
        {{.name = "x", .method = 77}, "not supported"},
        {{.name = "x", .checksum = 1}, "CRC"},
        {{.name = "x", .data = "\xff\xff", .method = 8}, "damaged"},
        {{.name = "x", .data = bomb, .method = 8, .size = 10}, "Longer than declared"},
        {{.name = "x", .size = 100}, "damaged"},
        {{.name = "x", .size = quint64(1) << 62}, "does not fit"},
        {{.name = "x", .size = ~quint64(0)}, "does not fit"},
    };
    for (const auto& [hostile, complaint] : cases) {
        SCOPED_TRACE(hostile.name.toStdString());
        // The hostile member comes last, after two good ones. Neither may leave a trace: "old"
        // keeps its content and the folder "sub" does not appear.
        EXPECT_THAT(Extract({{"old"}, {"sub/new"}, hostile}, "out"), HasSubstr(complaint));
        EXPECT_EQ(root.Names(), before);
        EXPECT_EQ(read_file(root / "out/old"), bytes_of("old"));
        EXPECT_EQ(read_file(root / "outside/victim"), bytes_of("victim"));
    }

    // A hard link is replaced, not written through.
    fs::create_hard_link(root / "outside/victim", root / "out/twin");
    // "twin" and "victim" are one file under two names, so writing into the existing file would
    // change both. The run also shows that "old" is replaced when nothing is wrong.
    EXPECT_EQ(Extract({{"old"}, {"twin"}}, "out"), "no exception");
    EXPECT_EQ(read_file(root / "out/old"), bytes_of("payload"));
    EXPECT_EQ(read_file(root / "outside/victim"), bytes_of("victim"));
}

TEST_F(Zip, RefusesAFolderThatLeadsElsewhere) {
    fs::create_directory(root / "real");
    fs::create_directory_symlink("real", root / "link");
    // A trailing slash makes the system follow a link, so "link/" has to be caught as well as
    // "link". Paths that end in "." or ".." are refused even where no link is involved.
    for (const char* folder : {"link", "link/", "link//", "real/.", "real/..", "real/../"}) {
        EXPECT_THAT(Extract({{"a"}}, folder), HasSubstr("Cannot extract into folder")) << folder;
        EXPECT_THAT(root.Names(), ElementsAre("in.zip", "link", "real"));
    }
    // A link higher up in the path is allowed; the check concerns the last part.
    EXPECT_EQ(Extract({{"a"}}, "link/below"), "no exception");
}

TEST_F(Zip, FullDiskLeavesNoFolder) {
    TZipFile::Write(At("a.zip"), {{"small", QByteArray("x")}, {"big", to_byte_array(noise)}});
    const std::string message = raised_message([&] {
        const FullDisk full(100'000);
        TZipFile(At("a.zip")).ExtractZipFile(At("out"));
    });
    EXPECT_THAT(message, HasSubstr("Cannot write file"));
    // "small" fitted, but the extraction counts as a whole, so it goes too, along with the folder
    // made for it.
    EXPECT_THAT(root.Names(), ElementsAre("a.zip"));
}

TEST_F(Zip, AKillHalfWayLeavesNoMemberNamed) {
    TZipFile::Write(At("a.zip"), {{"W8754PNC.Txt", QByteArray("the key line")},
                                  {"small", QByteArray("x")},
                                  {"big", to_byte_array(noise)}});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test framework, where it would run the remaining tests
    // and delete the parent's folder, so it ends by signal or by `_exit`.
    if (child == 0) {
        // The system kills a process whose file grows beyond this, at once and without a word.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{100'000, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        TZipFile(At("a.zip")).ExtractZipFile(At("out"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Makes sure the child really died at the limit. Had it finished or failed in an orderly way,
    // the check below would prove nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    // Even the two small members, written before the big one, must not be there under a name:
    // names are given after all the data is written. Folders may remain.
    for (const std::string& name : root.Names()) {
        EXPECT_TRUE(name == "a.zip" || fs::is_directory(root / name)) << name;
    }
}

TEST_F(Zip, ClearsWhatAKilledExtractionLeftAndNothingElse) {
    fs::create_directories(root / "out/sub");
    leave_a_killed_write(root / "out/a", bytes_of("plain"));
    leave_a_killed_write(root / "out/sub/b", bytes_of("plain"));
    // Of our shape, but no holder of ours names them.
    for (const char* name : {"out/.vexlo-123", "out/sub/.vexlo-9", "out/.vexlo-", "out/.vexlo-1a",
                             "out/vexlo-1", "out/.vexlo-77.enc"}) {
        write_file(root / name, bytes_of("left"));
    }
    fs::create_symlink(root / "out/sub/.vexlo-9", root / "out/.vexlo-5");
    // Members go to both "out" and "out/sub", the two folders that hold remains of a killed write.
    EXPECT_EQ(Extract({{"new"}, {"sub/new"}}, "out"), "no exception");
    // The remains of both killed writes are gone, while every look-alike stays, including the link
    // and the file it points to.
    EXPECT_THAT(root.Names(),
                ElementsAre("in.zip", "out", "out/.vexlo-", "out/.vexlo-123", "out/.vexlo-1a",
                            "out/.vexlo-5", "out/.vexlo-77.enc", "out/new", "out/sub",
                            "out/sub/.vexlo-9", "out/sub/new", "out/vexlo-1"));
}

TEST_F(Zip, KeepsAReserveOfFreeSpace) {
    const std::uintmax_t available = fs::space(root.path()).available;
    // The declared size is 32 MiB less than what is free, so it would fit, and still it must be
    // refused. The member holds just 7 bytes; the refusal rests on the declared size.
    const std::string message = Extract({{.name = "x", .size = available - (32 << 20)}}, "out");
    EXPECT_THAT(message, HasSubstr("does not fit on the disk"));
    EXPECT_THAT(root.Names(), ElementsAre("in.zip"));
}

TEST_F(Zip, ExtractsMoreMembersThanFilesMayBeOpen) {
    std::vector<Forged> members(40);
    for (int i = 0; Forged & member : members) member.name = QByteArray::number(i++);
    rlimit previous{};
    ::getrlimit(RLIMIT_NOFILE, &previous);
    // With 40 members and at most 32 descriptors, extraction cannot keep one open for each member.
    // The hard limit stays as it was, since an ordinary process could not raise it again
    // afterwards.
    const rlimit few{32, previous.rlim_max};
    ::setrlimit(RLIMIT_NOFILE, &few);
    const std::string message = Extract(members, "out");
    ::setrlimit(RLIMIT_NOFILE, &previous);
    EXPECT_EQ(message, "no exception");
}

TEST_F(Zip, RefusesWhatIsNoZip) {
    write_file(root / "empty", {});
    write_file(root / "noise", noise);
    // Cuts into the 22-byte end record, leaving its first 12 bytes.
    write_file(root / "cut", view_of(forge({{"a"}}).chopped(10)));
    // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test
    // instead of raising.
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
    for (const char* name : {"empty", "noise", "cut", "pipe", "absent", "."}) {
        EXPECT_THAT(raised_message([&] { TZipFile{At(name)}; }), HasSubstr("Cannot open")) << name;
    }
}

}  // namespace
}  // namespace vexlo::test
