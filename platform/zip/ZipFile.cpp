/*
 * Writes, reads and extracts zip archives through libzip. Writing feeds each member from a stream
 * into a replacement file, which is committed once the archive has closed without error. Reading
 * goes through EntryAt, which refuses encrypted and special members, and then Inflate, which hands
 * out chunks and holds them to the declared size. Extraction vets all members before it touches
 * the disk, then creates the folders, fills the files and commits them. Places applies the same
 * name rules to writing and extracting.
 */
#include "platform/zip/ZipFile.h"

#include <deque>
#include <set>
#include <utility>

#include <sys/stat.h>
#include <zip.h>

#include "platform/conversions.h"
#include "platform/zip/Extraction.h"
#include "platform/zip/StreamSource.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

/// Members are mostly ciphertext, on which more effort gains nothing.
constexpr zip_uint32_t fastest_level = 1;
constexpr std::size_t chunk_size = 256 * 1024;
/// A Unix mode is kept in the upper half of a member's external attributes.
constexpr int mode_shift = 16;

[[noreturn]] void refuse(std::string_view action, const fs::path& zip_path, const QString& member,
                         const std::string& problem) {
    throw EFileError(action, zip_path, "Its member \"" + member.toStdString() + "\" " + problem);
}

// For failures that leave no archive to ask. The text is copied before zip_error_fini, which frees
// the string that zip_error_strerror returned.
std::string error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

/// Gives each member of one zip a place of its own below the extraction folder.
class Places {
public:
    Places(std::string_view action, const fs::path& zip_path)
        : action_(action), zip_path_(zip_path) {}

    /// `name` as a relative path in its one plain spelling.
    fs::path Claim(const QString& name) {
        // Empty and "." steps are dropped, so "a//./b" becomes "a/b". Different spellings of one
        // place thus meet in taken_, as do the file "a" and the folder "a/".
        QStringList steps = name.split(u'/', Qt::SkipEmptyParts);
        steps.removeAll(".");
        // The leading slash is tested on the name itself, since the split has already dropped it:
        // "/etc" would otherwise pass as "etc".
        if (name.startsWith(u'/') || steps.contains("..")) {
            refuse(action_, zip_path_, name, "leads outside the folder");
        }
        // "" and "." are refused here, while "./" passes as the extraction folder itself, with an
        // empty path.
        if (steps.isEmpty() && !name.endsWith(u'/'))
            refuse(action_, zip_path_, name, "has no name");
        const auto [place, is_new] = taken_.insert(to_path(steps.join(u'/')));
        if (!is_new) refuse(action_, zip_path_, name, "occurs twice");
        return *place;
    }

private:
    std::string_view action_;
    const fs::path& zip_path_;
    std::set<fs::path> taken_;
};

std::unique_ptr<TStream> open_content(const ZipMember& member) {
    if (const auto* path = std::get_if<QString>(&member.source)) {
        return std::make_unique<TFileStream>(to_path(*path));
    }
    return std::make_unique<TMemoryStream>(view_of(std::get<QByteArray>(member.source)));
}

bool add_member(zip_t* archive, const QString& name, StreamSource& content) {
    zip_int64_t index = -1;
    const auto add = [&](zip_source_t* source) {
        index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        return index >= 0;
    };
    // Left to libzip, the mode would let everyone write to what other programs extract.
    constexpr zip_uint32_t attributes = zip_uint32_t{S_IFREG | S_IRUSR | S_IWUSR} << mode_shift;
    // The order matters: `index` is valid only after `add` has succeeded, and && stops at the
    // first failure, which the caller's `check` then reports. The attributes come to 0x81800000, a
    // regular file with mode 0600 in the upper half.
    return content.GiveTo(add) &&
           zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, fastest_level) == 0 &&
           zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, attributes) == 0;
}

}  // namespace

struct TZipFile::Entry {
    std::uint64_t index;
    QString name;
    std::uint64_t size;  ///< As declared.

    [[nodiscard]] bool IsFolder() const { return name.endsWith(u'/'); }
};

void TZipFile::Write(const QString& zip_path, const std::vector<ZipMember>& members) {
    const fs::path path = to_path(zip_path);
    if (members.empty()) throw EFileError("create", path, "A zip needs at least one member");

    // Destruction runs backwards through these declarations: the archive goes first, while the
    // sources it may still call and the streams behind them are alive. The deque keeps each
    // StreamSource at its address as more are added; a vector would have to move them.
    FileReplacement file(path);
    std::vector<std::unique_ptr<TStream>> contents;
    std::deque<StreamSource> sources;

    Archive archive(nullptr, zip_discard);
    const auto create = [&](zip_source_t* source) {
        archive.reset(zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, nullptr));
        return archive != nullptr;
    };
    // A held-back exception goes first, because it names the real cause where libzip knows only an
    // internal error. A null archive means that opening failed, so there is none to ask for a
    // text.
    const auto check = [&](bool succeeded) {
        for (const StreamSource& source : sources) source.RaiseFailure();
        if (succeeded) return;
        throw EFileError("write", path,
                         archive ? zip_strerror(archive.get()) : error_text(ZIP_ER_MEMORY));
    };
    check(sources.emplace_back(file).GiveTo(create));

    Places places("create", path);
    for (const ZipMember& member : members) {
        // Called for its refusals alone; the zip keeps the name as the caller spelt it.
        places.Claim(member.name);
        TStream& content = *contents.emplace_back(open_content(member));
        check(add_member(archive.get(), member.name, sources.emplace_back(content)));
    }

    // Closing does all the work, and frees the archive only if it succeeds.
    zip_t* const closing = archive.release();
    // On failure the archive is owned again, so that `check` can read its error text and
    // zip_discard frees it afterwards. On success it is already gone and must not be freed twice.
    if (zip_close(closing) != 0) archive.reset(closing);
    check(archive == nullptr);
    file.Commit();
}

TZipFile::TZipFile(const QString& zip_path)
    : path_(to_path(zip_path)), archive_(nullptr, zip_discard) {
    int code = ZIP_ER_OK;
    archive_.reset(zip_open(path_.c_str(), ZIP_RDONLY, &code));
    if (!archive_) throw EFileError("open", path_, error_text(code));
}

bool TZipFile::Contains(const QString& name) const {
    return zip_name_locate(archive_.get(), name.toUtf8().constData(), 0) >= 0;
}

QStringList TZipFile::Names() const {
    QStringList names;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive_.get(), 0); ++index) {
        // EntryAt also vets the member, so a single encrypted or special one makes the whole
        // listing raise.
        names += EntryAt(index).name;
    }
    return names;
}

QByteArray TZipFile::Read(const QString& name, qint64 limit) const {
    const zip_int64_t index = zip_name_locate(archive_.get(), name.toUtf8().constData(), 0);
    if (index < 0) refuse("read", path_, name, "is missing");
    const Entry entry = EntryAt(index);
    // Tests the declared size before anything is unpacked; Inflate then holds the content to that
    // size. std::cmp_greater compares by value across signedness, so a negative limit refuses even
    // an empty member instead of turning into a huge one.
    if (std::cmp_greater(entry.size, limit)) refuse("read", path_, name, "is too large");

    QByteArray content;
    Inflate(entry, [&](ByteView chunk) { content += to_byte_array(chunk); });
    return content;
}

void TZipFile::ExtractZipFile(const QString& folder) const {
    std::vector<std::pair<Entry, fs::path>> members;
    Places places("extract", path_);
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive_.get(), 0); ++index) {
        const Entry entry = EntryAt(index);
        // Claiming places for all members first means that a bad name in the last one is refused
        // before the folder is touched.
        members.emplace_back(entry, places.Claim(entry.name));
    }

    Extraction extraction(to_path(folder));
    extraction.AddFolder({});
    std::uint64_t room = extraction.Room();
    // All folders come first, so that a file with a folder's name is refused in time.
    for (const auto& [entry, place] : members) {
        // Subtracting from the room avoids a sum of declared sizes that could overflow. With 100
        // bytes of room, a member of 60 leaves 40, and a second of 50 is refused.
        if (entry.size > room) refuse("extract", path_, entry.name, "does not fit on the disk");
        room -= entry.size;
        extraction.AddFolder(entry.IsFolder() ? place : place.parent_path());
    }
    for (const auto& [entry, place] : members) {
        if (entry.IsFolder()) continue;
        FileReplacement& file = extraction.AddFile(place);
        Inflate(entry, [&](ByteView chunk) { file.Write(chunk); });
    }
    extraction.Commit();
}

TZipFile::Entry TZipFile::EntryAt(std::uint64_t index) const {
    zip_stat_t info;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_stat_index(archive_.get(), index, 0, &info) != 0 ||
        zip_file_get_external_attributes(archive_.get(), index, 0, &system, &attributes) != 0) {
        throw EFileError("read", path_, zip_strerror(archive_.get()));
    }
    Entry entry{index, QString::fromUtf8(info.name), info.size};

    if (info.encryption_method != ZIP_EM_NONE) refuse("read", path_, entry.name, "is encrypted");
    // A Unix symbolic link with attributes 0xA1FF0000 shifts down to 0xA1FF, whose type bits
    // 0xA000 are S_IFLNK, so it is refused. Kind 0 passes: it covers members from other systems
    // and Unix modes without type bits. Whether an entry is a folder is still decided by its name.
    const zip_uint32_t kind = system == ZIP_OPSYS_UNIX ? (attributes >> mode_shift) & S_IFMT : 0;
    if (kind != 0 && kind != S_IFREG && kind != S_IFDIR) {
        refuse("read", path_, entry.name, "is a link or a special file");
    }
    return entry;
}

void TZipFile::Inflate(const Entry& entry, const std::function<void(ByteView)>& consume) const {
    const auto damaged = [&](const std::string& how) {
        refuse("read", path_, entry.name, "is damaged: " + how);
    };
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> member(
        zip_fopen_index(archive_.get(), entry.index, 0), zip_fclose);
    if (!member) {
        refuse("read", path_, entry.name,
               std::string("does not open: ") + zip_strerror(archive_.get()));
    }

    Bytes chunk(chunk_size);
    std::uint64_t left = entry.size;
    // Reading on to the very end is what makes libzip compare the checksum.
    while (const zip_int64_t count = zip_fread(member.get(), chunk.data(), chunk.size())) {
        if (count < 0) damaged(zip_file_strerror(member.get()));
        // Tested before `consume` sees the chunk: if 10 bytes are declared and the first read
        // gives 12, none are handed on. It also keeps the unsigned `left` from wrapping below
        // zero.
        if (std::cmp_greater(count, left)) damaged("Longer than declared");
        left -= count;
        consume(ByteView(chunk).first(count));
    }
    if (left != 0) damaged("Shorter than declared");
}

}  // namespace vexlo
