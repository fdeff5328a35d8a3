#include "crypto/files/Leftovers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include "crypto/base/Exception.h"
#include "crypto/base/endian.h"
#include "crypto/base/random.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

constexpr mode_t private_mode = S_IRUSR | S_IWUSR;
constexpr std::string_view prefix = ".vexlo-";
constexpr char journal_mark = 'j';

bool all_digits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return '0' <= c && c <= '9'; });
}

struct TemporaryName {
    enum class Kind { holder, file, journal } kind;
    std::string_view holder;  ///< Its digits.
};

/// What a name of ours is, or nothing for any other name.
std::optional<TemporaryName> parse(std::string_view name) {
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    const std::string_view holder = name.substr(0, dash);
    if (!all_digits(holder)) return std::nullopt;
    if (dash == std::string_view::npos) return TemporaryName{TemporaryName::Kind::holder, holder};

    std::string_view rest = name.substr(dash + 1);
    const bool journal = rest.starts_with(journal_mark);
    if (journal) rest.remove_prefix(1);
    if (!all_digits(rest)) return std::nullopt;
    return TemporaryName{journal ? TemporaryName::Kind::journal : TemporaryName::Kind::file,
                         holder};
}

std::string hex_of(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        hex += digits[value >> 4];
        hex += digits[value & 15];
    }
    return hex;
}

bool is_file_of(std::string_view name, std::string_view holder) {
    const auto temporary = parse(name);
    return temporary && temporary->kind == TemporaryName::Kind::file && temporary->holder == holder;
}

/// Independent of the target's name, which may already be as long as a name can be.
std::string random_digits() {
    std::uint8_t noise[8];
    raise_on_failure(rand_read_dev_urandom(sizeof noise, noise));
    return std::to_string(load_le<std::uint64_t>(noise));
}

std::optional<struct stat> inspect(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return info;
}

bool is_regular(const fs::path& path) {
    const auto info = inspect(path);
    return info && S_ISREG(info->st_mode);
}

bool flush_to_disk(int descriptor) {
#ifdef F_FULLFSYNC
    if (::fcntl(descriptor, F_FULLFSYNC) == 0) return true;
#endif
    return ::fsync(descriptor) == 0;
}

void flush_folder(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;  // Not every system can flush a folder.
    flush_to_disk(descriptor);
    ::close(descriptor);
}

/// At most `limit` bytes of a file, and whether that was all of it.
std::optional<std::string> read_small(const fs::path& path, std::size_t limit) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return std::nullopt;
    std::string text(limit + 1, '\0');
    std::size_t size = 0;
    for (ssize_t got; size < text.size() &&
                      (got = ::read(descriptor, text.data() + size, text.size() - size)) > 0;) {
        size += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    if (size > limit) return std::nullopt;
    text.resize(size);
    return text;
}

std::string text_of(const char* path) {
    return read_small(path, 4096).value_or("");
}

/// Names this process among all that ever ran on this machine: the boot, the process id, and the
/// time the process started, so that a reused id is not taken for the process that left a file.
/// Where the system tells neither boot nor start, the id alone.
struct Process {
    std::string boot, id, start;

    /// Asked anew each time, since a process may fork.
    static Process This() {
        static const std::string boot = [] {
            std::string id = text_of("/proc/sys/kernel/random/boot_id");
            while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
            return id;
        }();
        return {boot, std::to_string(::getpid()), StartOf(::getpid())};
    }

    static std::string StartOf(pid_t pid) {
        // The 22nd field; the second, the name, is in parentheses and may hold anything.
        const std::string stat = text_of(("/proc/" + std::to_string(pid) + "/stat").c_str());
        const std::size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos) return {};
        std::string_view rest = std::string_view(stat).substr(name_end + 1);
        for (int field = 3; field < 22; ++field) {
            const std::size_t space = rest.find(' ', 1);
            if (space == std::string_view::npos) return {};
            rest.remove_prefix(space);
        }
        rest.remove_prefix(1);
        return std::string(rest.substr(0, rest.find(' ')));
    }

    [[nodiscard]] std::string Text() const { return boot + '\n' + id + '\n' + start + '\n'; }

    /// Whether the process that wrote `text` may still be running.
    static bool MayLive(const std::string& text) {
        std::vector<std::string> lines;
        for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos;
             from = end + 1) {
            lines.push_back(text.substr(from, end - from));
        }
        if (lines.size() != 3 || !all_digits(lines[1])) return false;  // Never written whole.
        const Process self = This();
        // Another machine's, or this one's before a restart: its lock alone tells.
        if (lines[0] != self.boot) return false;
        const pid_t pid = static_cast<pid_t>(std::stoll(lines[1]));
        if (::kill(pid, 0) != 0 && errno != EPERM) return false;
        return lines[2].empty() || StartOf(pid) == lines[2];
    }
};

/// Takes the lock of the holder at `path`, if no living process has it. A lock alone is not
/// enough: FUSE's exFAT gives each spelling of a path an inode, and so a lock, of its own.
int lock_if_abandoned(const fs::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return -1;
    struct stat open {};
    const auto named = inspect(path);
    const bool abandoned = ::fstat(descriptor, &open) == 0 && S_ISREG(open.st_mode) &&
                           ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && named &&
                           open.st_ino == named->st_ino && !Process::MayLive(text_of(path.c_str()));
    if (abandoned) return descriptor;
    ::close(descriptor);
    return -1;
}

/// A journal holds these fields, each ended by a NUL, which no name holds. All names are in the
/// journal's folder, so that the folder may be renamed or mounted elsewhere meanwhile.
enum Field { version, second, backup, second_new, first, first_waiting, field_count };
constexpr std::string_view journal_version = "pair 2";
/// A tag, with room to spare.
constexpr std::size_t largest_second = 4096;
constexpr std::size_t longest_journal = 4 * 256 + 2 * largest_second + 64;

/// Only what this user's own process wrote is played: in a folder that others may write, a
/// journal of theirs must not move this user's files. Where the file system keeps no owners or
/// modes, anyone who can write there could do as much by hand.
bool is_own_journal(const fs::path& path) {
    const auto info = inspect(path);
    const mode_t mode = info ? info->st_mode & 0777 : 0;
    return info && S_ISREG(info->st_mode) && info->st_nlink == 1 && info->st_uid == ::geteuid() &&
           (mode == private_mode || mode == 0777);
}

/// Undoes a pair that a crash left half new, as the journal `name` says: while the first file
/// still waits under its temporary name, a second file that holds the new bytes gets its old
/// file back (or goes, when it was new). A journal that does not read as ours changes nothing.
void play_journal(const fs::path& folder, std::string_view name, std::string_view holder) {
    const fs::path path = folder / name;
    if (!is_own_journal(path)) return;
    const auto text = read_small(path, longest_journal);
    if (!text) return;
    std::vector<std::string_view> fields;
    for (std::string_view rest = *text; !rest.empty();) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return;
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    const auto is_name = [](std::string_view part) {
        return !part.empty() && part != "." && part != ".." &&
               part.find('/') == std::string_view::npos;
    };
    if (fields.size() != field_count || fields[version] != journal_version ||
        !is_name(fields[second]) || !is_file_of(fields[first_waiting], holder) ||
        (!fields[backup].empty() && !is_file_of(fields[backup], holder))) {
        return;
    }

    // Once the first file has its place, the pair is whole and new.
    if (!is_regular(folder / fields[first_waiting])) return;
    const fs::path second_path = folder / fields[second];
    const auto second_now = read_small(second_path, largest_second);
    if (!second_now || hex_of(*second_now) != fields[second_new]) return;
    if (!fields[backup].empty()) {
        ::rename((folder / fields[backup]).c_str(), second_path.c_str());
    } else {
        ::unlink(second_path.c_str());
    }
}

/// A folder's state after this process last cleared or wrote it. While it stays so, nobody else
/// has made or removed anything there, and it need not be read again. Only local file systems
/// keep a folder's times so: FUSE and network mounts may show old ones. (Where the system stamps
/// times only every few milliseconds, a change in the same tick is caught at the next change.)
struct FolderState {
    timespec modified, changed;
    nlink_t links;
    bool operator==(const FolderState& other) const {
        return modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec &&
               links == other.links;
    }
};

bool keeps_exact_times([[maybe_unused]] const fs::path& folder) {
#ifdef __linux__
    struct statfs system {};
    if (::statfs(folder.c_str(), &system) != 0) return false;
    constexpr decltype(system.f_type) local[] = {0xEF53 /* ext2-4 */, 0x58465342 /* XFS */,
                                                 0x9123683E /* Btrfs */, 0x01021994 /* tmpfs */};
    return std::ranges::find(local, system.f_type) != std::end(local);
#else
    return false;
#endif
}

std::optional<FolderState> state_of(const fs::path& folder) {
    struct stat info {};
    if (!keeps_exact_times(folder) || ::stat(folder.c_str(), &info) != 0) return std::nullopt;
#ifdef __APPLE__
    return FolderState{info.st_mtimespec, info.st_ctimespec, info.st_nlink};
#else
    return FolderState{info.st_mtim, info.st_ctim, info.st_nlink};
#endif
}

using FolderKey = std::pair<dev_t, ino_t>;

struct Holders {
    std::mutex mutex;
    std::map<FolderKey, std::weak_ptr<TemporaryHolder>> live;
    std::map<FolderKey, FolderState> left_clear;
};

Holders& holders() {
    static Holders all;
    return all;
}

}  // namespace

void clear_leftovers(const fs::path& folder) {
    struct Leftovers {
        std::vector<std::string> files, journals;
    };
    std::map<std::string, Leftovers, std::less<>> by_holder;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;  // What cannot be cleared stays, and harms nothing.
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        const auto temporary = parse(name);
        if (!temporary) continue;
        Leftovers& leftovers = by_holder[std::string(temporary->holder)];
        if (temporary->kind == TemporaryName::Kind::file) leftovers.files.emplace_back(name);
        if (temporary->kind == TemporaryName::Kind::journal) leftovers.journals.emplace_back(name);
    }
    ::closedir(listing);

    for (const auto& [holder, leftovers] : by_holder) {
        const fs::path holder_path = folder / (std::string(prefix) + holder);
        // A holder takes its name before its files are made, and gives it up after they are gone.
        const bool gone = !inspect(holder_path);
        const int lock = gone ? -1 : lock_if_abandoned(holder_path);
        if (!gone && lock < 0) continue;
        for (const std::string& journal : leftovers.journals) play_journal(folder, journal, holder);
        for (const auto* names : {&leftovers.files, &leftovers.journals}) {
            for (const std::string& name : *names) {
                if (is_regular(folder / name)) ::unlink((folder / name).c_str());
            }
        }
        if (lock >= 0) {
            ::unlink(holder_path.c_str());
            ::close(lock);
        }
    }
}

std::shared_ptr<TemporaryHolder> TemporaryHolder::For(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) throw EFileError("create", target, errno);

    Holders& all = holders();
    const std::scoped_lock lock(all.mutex);
    const FolderKey key{info.st_dev, info.st_ino};
    if (auto holder = all.live[key].lock()) return holder;
    std::erase_if(all.live, [](const auto& entry) { return entry.second.expired(); });

    const auto left_clear = all.left_clear.find(key);
    const auto state = state_of(folder);
    if (left_clear == all.left_clear.end() || !state || *state != left_clear->second) {
        clear_leftovers(folder);
    }
    auto holder = std::make_shared<TemporaryHolder>(folder, target);
    all.live[key] = holder;
    return holder;
}

TemporaryHolder::TemporaryHolder(const fs::path& folder, const fs::path& target) {
    // The holder is written and locked under a name of its own first, and then appears whole. A
    // clearer may remove that name meanwhile, as a file of a holder that is gone; then another
    // is tried.
    const std::string process = Process::This().Text();
    for (int attempt = 0; attempt < 8; ++attempt) {
        digits_ = random_digits();
        path_ = folder / (std::string(prefix) + digits_);
        const fs::path draft = NewName();
        descriptor_ = ::open(draft.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, private_mode);
        if (descriptor_ < 0) {
            if (errno == EEXIST) continue;
            throw EFileError("create", target, errno);
        }
        // On a file system without locks, the process named inside still tells.
        const bool lockable = ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        const bool written = ::write(descriptor_, process.data(), process.size()) ==
                             static_cast<ssize_t>(process.size());
        if (lockable && written && ::rename(draft.c_str(), path_.c_str()) == 0) return;
        const int error = errno;
        ::unlink(draft.c_str());
        ::close(descriptor_);
        if (!written) throw EFileError("create", target, error);
    }
    throw EFileError("create", target, "No temporary name could be had beside it");
}

TemporaryHolder::~TemporaryHolder() {
    ::unlink(path_.c_str());
    ::close(descriptor_);

    // The folder is as this process left it, with nothing left over.
    const fs::path folder = path_.parent_path();
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return;
    Holders& all = holders();
    const std::scoped_lock lock(all.mutex);
    if (const auto state = state_of(folder)) all.left_clear[{info.st_dev, info.st_ino}] = *state;
}

fs::path TemporaryHolder::NewName() const {
    return path_.parent_path() / (std::string(prefix) + digits_ + '-' + random_digits());
}

fs::path TemporaryHolder::NewJournalName() const {
    return path_.parent_path() /
           (std::string(prefix) + digits_ + '-' + journal_mark + random_digits());
}

bool PairJournal::Fits(std::uint64_t second_size) {
    return second_size <= largest_second;
}

PairJournal::PairJournal(const TemporaryHolder& holder, const fs::path& first,
                         const fs::path& first_waiting, const fs::path& second,
                         const fs::path& backup, ByteView second_new)
    : path_(holder.NewJournalName()) {
    std::string text;
    for (const std::string& field :
         {std::string(journal_version), second.filename().string(), backup.filename().string(),
          hex_of({reinterpret_cast<const char*>(second_new.data()), second_new.size()}),
          first.filename().string(), first_waiting.filename().string()}) {
        text += field;
        text += '\0';
    }

    const int descriptor =
        ::open(path_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, private_mode);
    if (descriptor < 0) throw EFileError("create", second, errno);
    const bool written =
        ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        flush_to_disk(descriptor);
    const int error = errno;
    ::close(descriptor);
    if (!written) {
        ::unlink(path_.c_str());
        throw EFileError("write", second, error);
    }
    // Its name too must outlast a power cut that the renames outlast.
    flush_folder(path_.parent_path());
}

PairJournal::~PairJournal() {
    ::unlink(path_.c_str());
}

}  // namespace vexlo
