/*
 * Tests of the SQLite files behind the history and the options, and of the digests that recognise
 * an output file. The tables seal their secret fields through one vault, whose key lies in a
 * folder apart from the data. Restarts are played by new table objects over the same files, and
 * other running instances by forked children that report back through their exit status. Several
 * tests spoil, cut or limit the files and then check that the older content is still there.
 */
#include <csignal>

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include "crypto/base/Stream.h"
#include "platform/conversions.h"
#include "platform/tables/HistoryTable.h"
#include "platform/tables/OptionsTable.h"
#include "platform/tables/TableFile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"
#include "tests/support/qt_printers.h"

namespace vexlo::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

// The seven fields that are stored sealed hold the word SECRET, so a search of the raw file shows
// a leak. The photo begins with a zero byte, hence its explicit size of 8: without it the array
// would end at once.
HistoryRecord record_of(const QString& source, const QString& key = "SECRET key") {
    HistoryRecord record;
    record.OrgFilePath = source;
    record.DstFilePath = "/out/файл.enc";
    record.VexloType = "AES GCM";
    record.Mode = "OFB";
    record.Format = "hexa";
    record.KeyLength = 192;
    record.Key = key;
    record.ExtraField = "SECRET public";
    record.XtraKey = "SECRET private";
    record.OrgMemo = "SECRET\nlines";
    record.EncMemo = "SECRET result";
    record.TagFilePath = "/out/a.tag";
    record.TagMemo = "SECRET tag";
    record.OrgPhoto = QByteArray("\0SECRET\xff", 8);
    return record;
}

// What record_of sets, in one tuple, so that two records compare in a single check. DstDigest is
// not part of it and has to be compared separately.
auto given_fields(const HistoryRecord& r) {
    return std::tuple(r.OrgFilePath, r.DstFilePath, r.VexloType, r.Mode, r.Format, r.KeyLength,
                      r.Key, r.ExtraField, r.XtraKey, r.OrgMemo, r.EncMemo, r.TagFilePath,
                      r.TagMemo, r.OrgPhoto);
}

/// Runs `work` as another instance of the program.
pid_t start_instance(const std::function<void()>& work) {
    // The child leaves by _exit, so neither the destructors of the copied fixture nor exit
    // handlers run there; they belong to the parent. A failed expectation in the child would not
    // reach the parent either, so `work` has to throw to be noticed.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(raised_message(work) == "no exception" ? 0 : 1);
    return child;
}

int status_of(pid_t child) {
    // Stays -1 if the wait fails, which cannot pass for the 0 of a clean exit.
    int status = -1;
    ::waitpid(child, &status, 0);
    return status;
}

// The order of the members matters: the paths are built from the folders, and both tables use the
// vault, so it has to be built before them and destroyed after them.
class Tables : public testing::Test {
protected:
    TemporaryFolder data;
    TemporaryFolder config;
    const fs::path history_file = data / "VexloHist.cds";
    const fs::path options_file = data / "Options.cds";
    Vault vault{from_path(config.path())};
    HistoryTable history{from_path(history_file), vault};
    OptionsTable options{from_path(options_file), vault};
};

TEST_F(Tables, ARecordSurvivesARestart) {
    // The quote and the statement in the path would break out of SQL that is pasted together; they
    // must arrive as plain text.
    const HistoryRecord record = record_of("/in/it's'); DROP TABLE History;--");
    const QDateTime start = QDateTime::currentDateTime();
    history.Put(record);

    // A new vault and table hold nothing in memory, so the record has to come from the disk, and
    // its key from the config folder.
    Vault next_vault(from_path(config.path()));
    const HistoryTable next(from_path(history_file), next_vault);
    const HistoryEntry entry = next.List().at(0);
    EXPECT_EQ(entry.OrgFileName, "it's'); DROP TABLE History;--");
    EXPECT_EQ(entry.DstFileName, "файл.enc");
    EXPECT_TRUE(start <= entry.LastUpdate && entry.LastUpdate <= QDateTime::currentDateTime());
    EXPECT_EQ(entry.Yearmnday, entry.LastUpdate.toString("yyyyMMdd"));
    EXPECT_EQ(given_fields(next.Get(entry.id)), given_fields(record));
    EXPECT_THAT(raised_message([&] { (void)next.Get(entry.id + 1); }), HasSubstr("no longer"));
}

TEST_F(Tables, APairOfPathsHasOneRecordThatKeepsItsPlace) {
    HistoryRecord elsewhere = record_of({}, "elsewhere");
    elsewhere.DstFilePath = "/other";
    // "new" has the same two paths as "old" and takes over its place at the front. "elsewhere"
    // shares only the empty source, and "/A" differs from "/a" in case, so both stay records of
    // their own.
    for (const auto& record : {record_of({}, "old"), record_of("/a", "a"), elsewhere,
                               record_of("/A", "A"), record_of({}, "new")}) {
        history.Put(record);
    }
    std::vector<QString> keys;
    for (const HistoryEntry& entry : history.List()) keys.push_back(history.Get(entry.id).Key);
    EXPECT_THAT(keys, ElementsAre("new", "a", "elsewhere", "A"));
}

// Two outputs of one source differ in their first bytes, or in their size, or else in their last;
// a file of up to 4 MiB counts in every byte.
TEST(Digests, TellAFileFromAnotherOfItsSizeByItsFirstAndLastBytes) {
    const TemporaryFolder files;
    const auto digest = [&](const Bytes& bytes) {
        write_file(files / "file", bytes);
        TMemoryStream stream(bytes);
        // Starting a third of the way in shows that the digest does not depend on the position. It
        // must match that of the whole file, and it leaves the stream at its end.
        stream.SetPosition(bytes.size() / 3);
        const QString of_stream = digest_of(stream);
        EXPECT_EQ(stream.Position(), bytes.size());
        EXPECT_EQ(digest_of_file(from_path(files / "file")), of_stream);
        return of_stream;
    };
    // 3 MiB lies below the 4 MiB up to which the whole file counts, 9 MiB above it.
    for (const std::size_t size : {std::size_t{3} << 20, std::size_t{9} << 20}) {
        Bytes bytes(size);
        // i * 7 alone would repeat every 256 bytes; i / 251 shifts the pattern, so that blocks
        // taken from different places differ.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        const QString original = digest(bytes);
        std::vector<std::size_t> changed = {0, size - 1};
        // A change in the middle is promised to show only in the smaller file, so at 9 MiB just
        // the first and last bytes are tried.
        if (size <= std::size_t{4} << 20) changed.push_back(size / 2);
        for (const std::size_t at : changed) {
            Bytes other = bytes;
            other[at] ^= 1;
            EXPECT_NE(digest(other), original) << size << " bytes, changed at " << at;
        }
        Bytes longer = bytes;
        longer.push_back(0);
        EXPECT_NE(digest(longer), original) << size;
        // Back to the first bytes: the digest depends on the content alone, not on the files
        // written in between.
        EXPECT_EQ(digest(bytes), original);
    }
    // A file that is not there gives no digest at all, which is distinct from the digest of an
    // empty one.
    EXPECT_FALSE(digest_of_file(from_path(files / "missing")));
}

TEST_F(Tables, AnExpectedRecordIsSettledByWhatStandsAtItsPaths) {
    const TemporaryFolder files;
    // Announces an output that is still to be written. The digest is that of `content`, whatever
    // the file will really hold, and the name doubles as the key, by which the checks below tell
    // the records apart.
    const auto expected = [&](const QString& name, const QString& content) {
        HistoryRecord record = record_of("/in/" + name, name);
        record.DstFilePath = from_path(files / name.toStdString());
        // With no tag file named, the output file alone decides.
        record.TagFilePath.clear();
        TMemoryStream bytes(view_of(content.toUtf8()));
        record.DstDigest = digest_of(bytes);
        (void)history.Expect(record, {});
        return record.DstFilePath;
    };
    const auto keys = [&] {
        std::vector<QString> found;
        for (const HistoryEntry& entry : history.List()) found.push_back(history.Get(entry.id).Key);
        return found;
    };

    // The argument is evaluated first, so the record is announced before its file is written. Here
    // the bytes match and the record becomes part of the history; in the next line other bytes
    // stand at the path, and it is dropped.
    write_file(to_path(expected("in place", "new")), bytes_of("new"));
    write_file(to_path(expected("still old", "new")), bytes_of("old"));
    // Its folder does not exist yet, so nothing can be said about the file and the record has to
    // wait.
    const QString away = expected("stick/away", "new");
    // A stick that is not plugged in may leave its mount point, empty.
    fs::create_directory(files / "mount point");
    const QString unplugged = expected("mount point/away", "new");
    history.Settle();
    EXPECT_THAT(keys(), ElementsAre("in place"));

    // A stick that comes back brings its records; the one of other bytes is gone for good.
    fs::create_directory(files / "stick");
    for (const QString& file : {away, unplugged}) write_file(to_path(file), bytes_of("new"));
    // The right bytes come too late: the first Settle has already given this record up, so it must
    // not appear below.
    write_file(files / "still old", bytes_of("new"));
    history.Settle();
    EXPECT_THAT(keys(), ElementsAre("in place", "stick/away", "mount point/away"));
}

TEST_F(Tables, AHistoryFromBeforeDigestsIsKeptAndGrows) {
    // The older form of the table has no DstDigest column. The fixture's `history` was built
    // before this file, so it has to notice the old form when it is used, not in its constructor.
    // The row's seven sealed fields must still open afterwards, six of them empty.
    TableFile(from_path(history_file), {0x56'78'48'31, {R"(
        CREATE TABLE History (
            id INTEGER PRIMARY KEY, OrgFileName TEXT, DstFileName TEXT, OrgFilePath TEXT,
            DstFilePath TEXT, VexloType TEXT, Mode TEXT, Format TEXT, KeyLength INTEGER,
            Yearmnday TEXT, LastUpdate TEXT, TagFilePath TEXT,
            Key BLOB, ExtraField BLOB, XtraKey BLOB, OrgMemo BLOB, EncMemo BLOB, TagMemo BLOB,
            OrgPhoto BLOB,
            UNIQUE (OrgFilePath, DstFilePath)))"}})
        .Run(
            "INSERT INTO History (OrgFilePath, DstFilePath, TagFilePath, Key, ExtraField, "
            "XtraKey, OrgMemo, EncMemo, TagMemo, OrgPhoto) VALUES "
            "('/old', '/old.enc', '/old.tag', ?, ?, ?, ?, ?, ?, ?)",
            {vault.SealText("old key"), vault.SealText({}), vault.SealText({}), vault.SealText({}),
             vault.SealText({}), vault.SealText({}), vault.Seal({})});
    HistoryRecord record = record_of("/new");
    record.DstDigest = "digest";
    history.Put(record);

    const std::vector<HistoryEntry> entries = history.List();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(history.Get(entries[0].id).Key, "old key");
    EXPECT_EQ(entries[0].TagFilePath, "/old.tag");
    // A row from before the column reads as an empty digest, not as an error.
    EXPECT_EQ(entries[0].DstDigest, "");
    EXPECT_EQ(given_fields(history.Get(entries[1].id)), given_fields(record));
    EXPECT_EQ(entries[1].DstDigest, "digest");
}

TEST_F(Tables, OptionsGeometryAndSecretsAreSavedApart) {
    EXPECT_TRUE(options.LoadWindowGeometry().isNull());
    const QRect geometry(-10, 20, 800, 600);
    options.SaveWindowGeometry(geometry);
    // Saved geometry alone must not make the options look saved: they still load as the defaults.
    EXPECT_EQ(options.Load(), Options{});

    const Options saved{{}, "/save", "#FF102030", false, true, false};
    options.Save(saved);
    EXPECT_EQ(options.LoadWindowGeometry(), geometry);
    // Geometry and options are written in turns, so that a save of one that overwrote the other
    // would show in the checks.
    options.SaveWindowGeometry({1, 2, 3, 4});
    options.SaveSecret("a", "old");
    options.SaveSecret("b", "other");
    options.SaveSecret("a", "new");
    EXPECT_EQ(options.Load(), saved);
    EXPECT_EQ(options.LoadSecret("a"), "new");
    options.SaveSecret("a", "");
    // An empty secret reads the same as one that was never saved, and clearing "a" leaves "b"
    // alone.
    EXPECT_EQ(options.LoadSecret("a"), "");
    EXPECT_EQ(options.LoadSecret("b"), "other");
}

TEST_F(Tables, FilesArePrivateAndShowNoSecret) {
    history.Put(record_of("/a"));
    // Opens the file to others between two writes; the next Put has to make it private again.
    fs::permissions(history_file, fs::perms(0664));
    history.Put(record_of("/b"));
    options.SaveSecret("peer", "SECRET");
    for (const fs::path& file : {history_file, options_file}) {
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
        // Without its zeros, UTF-16 would read as plainly as UTF-8.
        EXPECT_FALSE(to_byte_array(read_file(file)).replace('\0', "").contains("SECRET"));
    }
}

TEST_F(Tables, OnlySealedFieldsNeedTheKey) {
    history.Put(record_of("/a"));
    const TemporaryFolder no_keys;
    // A vault over an empty folder cannot open what the fixture's vault sealed.
    Vault keyless(from_path(no_keys.path()));
    const HistoryTable table(from_path(history_file), keyless);
    EXPECT_NE(raised_message([&] { (void)table.Get(1); }), "no exception");
    // The list is made of unsealed columns only, so it works without the key.
    EXPECT_EQ(table.List().size(), 1);
    EXPECT_EQ(OptionsTable(from_path(options_file), keyless).LoadSecret("absent"), "");
    // Reading must not make a new key: neither the failed Get nor the absent secret may leave a
    // file behind.
    EXPECT_THAT(no_keys.Names(), testing::IsEmpty());
}

TEST_F(Tables, AFileThatCannotBeReadIsReportedAndKept) {
    // Creates the options file, used below as a sound table file of the wrong kind.
    options.Save({});
    // A readable SQLite file that even has a History table, but with its application id cleared,
    // so only that mark tells it apart.
    TableFile(from_path(data / "foreign"), {7, {"CREATE TABLE History (x)"}})
        .Run("PRAGMA application_id = 0");
    history.Put(record_of("/a"));
    Bytes cut = read_file(history_file);
    Bytes scribbled = cut;
    cut.resize(cut.size() / 2);
    // The first 4096 bytes stay, so the file still begins like a database and the damage shows
    // only further in.
    std::fill(scribbled.begin() + 4096, scribbled.end(), 0xAA);

    // SQLite itself takes a file of one byte for an empty database.
    for (const Bytes& content : {seeded_bytes(5000), bytes_of("x"), cut, scribbled,
                                 read_file(options_file), read_file(data / "foreign")}) {
        SCOPED_TRACE(content.size());
        write_file(history_file, content);
        EXPECT_THAT(raised_message([&] { (void)history.List(); }), HasSubstr("VexloHist.cds"));
        EXPECT_THAT(raised_message([&] { history.Put(record_of("/b")); }),
                    HasSubstr("VexloHist.cds"));
        // Neither reading nor writing may repair, replace or empty the file: it stays as it was,
        // byte for byte.
        EXPECT_EQ(read_file(history_file), content);
    }
}

TEST_F(Tables, AFullDiskOrAKillInMidWriteLosesNothing) {
    const HistoryRecord kept = record_of("/a");
    history.Put(kept);
    HistoryRecord big = record_of("/a", "another key");
    // Five times the limit of 100,000 bytes used below. `big` has the same paths as `kept`, so a
    // Put that fails halfway could cost the old record.
    big.OrgPhoto = QByteArray(500'000, 'p');

    const std::string message = raised_message([&] {
        const FullDisk full(100'000);
        history.Put(big);
    });
    EXPECT_THAT(message, HasSubstr("VexloHist.cds"));
    EXPECT_EQ(given_fields(history.Get(1)), given_fields(kept));

    // The instance dies at the very write that passes the limit, with the file half changed.
    const int status = status_of(start_instance([&] {
        const FullDisk full(100'000);
        // Set after `full`, so that this handler is the one in force. SIGKILL cannot be caught, so
        // SQLite gets no chance to undo the change.
        std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
        history.Put(big);
    }));
    // A child that had caught an error and left by _exit would not have tested the crash.
    ASSERT_TRUE(WIFSIGNALED(status));
    // The journal left behind shows that the write was under way. It holds earlier content of the
    // table, so it has to be as private as the table.
    EXPECT_EQ(fs::status(data / "VexloHist.cds-journal").permissions(), fs::perms(0600));
    // Opening the file rolls the half-made change back from the journal.
    EXPECT_EQ(given_fields(history.Get(1)), given_fields(kept));
}

TEST_F(Tables, InstancesShareANewFolder) {
    (void)vault.Seal({});  // A forked process could not ask for the key.
    // All four start before any is waited for, and no history file exists yet, so they compete to
    // create it as well as to write.
    std::vector<pid_t> instances;
    for (const char* name : {"a", "b", "c", "d"}) {
        instances.push_back(start_instance([&] {
            for (int i = 0; i < 5; ++i) history.Put(record_of(name + QString::number(i)));
        }));
    }
    for (const pid_t instance : instances) EXPECT_EQ(status_of(instance), 0);
    // Four instances with five sources each, "a0" to "d4", make 20 different pairs of paths.
    EXPECT_EQ(history.List().size(), 20);
}

}  // namespace
}  // namespace vexlo::test
