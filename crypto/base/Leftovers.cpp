#include "crypto/base/Leftovers.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

/// Independent of the target's name, which may already be as long as a name can be.
std::string random_digits() {
    std::uint8_t noise[8];
    raise_on_failure(rand_read_dev_urandom(sizeof noise, noise));
    return std::to_string(load_le<std::uint64_t>(noise));
}

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::optional<struct stat> inspect(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return info;
}

/// Whether `descriptor` is still the file that `path` names.
bool still_named(int descriptor, const fs::path& path) {
    struct stat open {};
    const auto named = inspect(path);
    return ::fstat(descriptor, &open) == 0 && named && same_inode(open, *named);
}

/// Takes the lock of the holder at `path`, if no living process has it.
int lock_if_abandoned(const fs::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return -1;
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
        ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && still_named(descriptor, path)) {
        return descriptor;
    }
    ::close(descriptor);
    return -1;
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

/// What tells one version of a file from another. Not its inode: FUSE's exFAT gives a file a new
/// one whenever it is looked up afresh.
std::string identity_text(const struct stat& info) {
#ifdef __APPLE__
    const timespec& modified = info.st_mtimespec;
#else
    const timespec& modified = info.st_mtim;
#endif
    return std::to_string(info.st_dev) + ' ' + std::to_string(info.st_size) + ' ' +
           std::to_string(modified.tv_sec) + '.' + std::to_string(modified.tv_nsec);
}

bool has_identity(const std::optional<struct stat>& info, std::string_view identity) {
    return info && identity_text(*info) == identity;
}

/// A journal has these fields, each ended by a NUL: no path holds one.
enum Field { version, second, backup, second_new, first, first_old, field_count };
constexpr std::string_view journal_version = "pair 1";
/// Two paths and a little more.
constexpr std::size_t longest_journal = 3 * 4096 + 256;

/// Undoes a pair that a crash left half new, as the journal at `path` says; a journal that does
/// not read as ours changes nothing.
void play_journal(const fs::path& folder, const fs::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return;
    std::string text(longest_journal, '\0');
    const ssize_t size = ::read(descriptor, text.data(), text.size());
    ::close(descriptor);
    if (size <= 0 || static_cast<std::size_t>(size) == text.size()) return;
    text.resize(static_cast<std::size_t>(size));

    std::vector<std::string_view> fields;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return;
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    const auto is_name = [](std::string_view name) {
        return !name.empty() && name != "." && name != ".." &&
               name.find('/') == std::string_view::npos;
    };
    const auto backup_name = parse(fields.size() == field_count ? fields[backup] : "");
    if (fields.size() != field_count || fields[version] != journal_version ||
        !is_name(fields[second]) ||
        (!fields[backup].empty() &&
         (!backup_name || backup_name->kind != TemporaryName::Kind::file))) {
        return;
    }

    // Once the first file is new, so is the pair.
    const auto first_now = inspect(fs::path(fields[first]));
    if (fields[first_old].empty() ? first_now.has_value()
                                  : !has_identity(first_now, fields[first_old])) {
        return;
    }
    // Only what this pair's commit put there is undone.
    const fs::path second_path = folder / fields[second];
    const auto second_now = inspect(second_path);
    if (second_now && !has_identity(second_now, fields[second_new])) return;
    if (!fields[backup].empty()) {
        ::rename((folder / fields[backup]).c_str(), second_path.c_str());
    } else if (second_now) {
        ::unlink(second_path.c_str());
    }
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
        // A holder is made before its files, and removed after them.
        const bool gone = !inspect(holder_path);
        const int lock = gone ? -1 : lock_if_abandoned(holder_path);
        if (!gone && lock < 0) continue;
        for (const std::string& journal : leftovers.journals)
            play_journal(folder, folder / journal);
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

    static std::mutex mutex;
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<TemporaryHolder>> holders;
    const std::scoped_lock lock(mutex);
    const std::pair key{info.st_dev, info.st_ino};
    if (auto holder = holders[key].lock()) return holder;
    std::erase_if(holders, [](const auto& entry) { return entry.second.expired(); });

    clear_leftovers(folder);
    auto holder = std::make_shared<TemporaryHolder>(folder, target);
    holders[key] = holder;
    return holder;
}

TemporaryHolder::TemporaryHolder(const fs::path& folder, const fs::path& target) {
    // A clearer in another process may find a new holder before its lock is taken, and remove
    // it; then another name is tried.
    for (int attempt = 0; attempt < 8; ++attempt) {
        digits_ = random_digits();
        path_ = folder / (std::string(prefix) + digits_);
        descriptor_ = ::open(path_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, private_mode);
        if (descriptor_ < 0) {
            if (errno == EEXIST) continue;
            throw EFileError("create", target, errno);
        }
        const bool locked = ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
        // On a file system without locks nothing can be protected, and nothing is cleared.
        const bool without_locks = !locked && errno != EWOULDBLOCK;
        if ((locked || without_locks) && still_named(descriptor_, path_)) return;
        ::close(descriptor_);
    }
    throw EFileError("create", target, "No temporary name could be had beside it");
}

TemporaryHolder::~TemporaryHolder() {
    ::unlink(path_.c_str());
    ::close(descriptor_);
}

fs::path TemporaryHolder::NewName() const {
    return path_.parent_path() / (std::string(prefix) + digits_ + '-' + random_digits());
}

fs::path TemporaryHolder::NewJournalName() const {
    return path_.parent_path() /
           (std::string(prefix) + digits_ + '-' + journal_mark + random_digits());
}

PairJournal::PairJournal(const TemporaryHolder& holder, const fs::path& first,
                         const fs::path& second, const fs::path& backup,
                         const struct stat& second_new)
    : path_(holder.NewJournalName()) {
    std::error_code unknown;
    const fs::path absolute_first = fs::absolute(first, unknown);
    const auto first_old = inspect(first);
    std::string text;
    for (const std::string& field :
         {std::string(journal_version), second.filename().string(), backup.filename().string(),
          identity_text(second_new), (unknown ? first : absolute_first).string(),
          first_old ? identity_text(*first_old) : std::string()}) {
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
    const int folder = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    flush_to_disk(folder);
    ::close(folder);
}

PairJournal::~PairJournal() {
    ::unlink(path_.c_str());
}

}  // namespace vexlo
