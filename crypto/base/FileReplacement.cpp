#include "crypto/base/FileReplacement.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crypto/base/Exception.h"
#include "crypto/base/OwnFiles.h"
#include "crypto/base/endian.h"
#include "crypto/base/random.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

constexpr mode_t private_mode = S_IRUSR | S_IWUSR;

fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : ".";
}

/// A process that writes into a folder holds a lock on a file `.vexlo-<digits>` there, and names
/// its temporary files after it: `.vexlo-<the same digits>-<digits>`. Whatever no living process
/// holds, a killed one left.
constexpr std::string_view temporary_prefix = ".vexlo-";

bool all_digits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return '0' <= c && c <= '9'; });
}

/// The digits of the holder that `name` belongs to, or that it is; empty for any other name.
std::string_view holder_of(std::string_view name, bool& is_holder) {
    if (!name.starts_with(temporary_prefix)) return {};
    name.remove_prefix(temporary_prefix.size());
    const std::size_t dash = name.find('-');
    is_holder = dash == std::string_view::npos;
    const std::string_view holder = name.substr(0, dash);
    if (!all_digits(holder) || (!is_holder && !all_digits(name.substr(dash + 1)))) return {};
    return holder;
}

/// Independent of the target's name, which may already be as long as a name can be.
std::string random_digits() {
    std::uint8_t noise[8];
    raise_on_failure(rand_read_dev_urandom(sizeof noise, noise));
    return std::to_string(load_le<std::uint64_t>(noise));
}

/// The file that would be replaced, if there is one.
std::optional<struct stat> inspect_target(const fs::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno == ENOENT && target.has_filename()) return std::nullopt;
        throw EFileError("create", target, errno);
    }
    if (!S_ISREG(info.st_mode)) throw EFileError("replace", target, "It is not a regular file");
    return info;
}

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Whether `descriptor` is still the file that `path` names.
bool still_named(int descriptor, const fs::path& path) {
    struct stat open {
    }, named{};
    return ::fstat(descriptor, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           same_inode(open, named);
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
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

/// Removes what killed processes left in `folder`: holders that nobody locks, and the files named
/// after them or after a holder that is gone. A file whose holder lives is never touched.
void clear_leftovers(const fs::path& folder) {
    std::map<std::string, std::vector<std::string>, std::less<>> files_by_holder;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;  // What cannot be cleared stays, and harms nothing.
    while (const dirent* entry = ::readdir(listing)) {
        bool is_holder = false;
        const std::string_view name = entry->d_name;
        const std::string_view holder = holder_of(name, is_holder);
        if (holder.empty()) continue;
        auto& files = files_by_holder[std::string(holder)];
        if (!is_holder) files.emplace_back(name);
    }
    ::closedir(listing);

    for (const auto& [holder, files] : files_by_holder) {
        const fs::path holder_path = folder / (std::string(temporary_prefix) + holder);
        const bool gone = !fs::exists(fs::symlink_status(holder_path));
        const int lock = gone ? -1 : lock_if_abandoned(holder_path);
        if (!gone && lock < 0) continue;
        for (const std::string& file : files) {
            if (is_regular(folder / file)) ::unlink((folder / file).c_str());
        }
        if (lock >= 0) {
            ::unlink(holder_path.c_str());
            ::close(lock);
        }
    }
}

std::string path_of_descriptor(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

/// A file with no name, which vanishes even with a killed process; -1 where there is no such thing.
int create_nameless([[maybe_unused]] const fs::path& folder) {
#ifdef O_TMPFILE
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, private_mode);
    if (descriptor < 0) return -1;
    if (::access(path_of_descriptor(descriptor).c_str(), F_OK) == 0) return descriptor;
    ::close(descriptor);  // Without /proc it could never be given a name.
#endif
    return -1;
}

bool flush_to_disk(int descriptor) {
#ifdef F_FULLFSYNC
    if (::fcntl(descriptor, F_FULLFSYNC) == 0) return true;
#endif
    return ::fsync(descriptor) == 0;
}

}  // namespace

class FileReplacement::Holder {
public:
    /// The one of this process for the folder of `target`, which clears the folder when it is
    /// made.
    static std::shared_ptr<Holder> For(const fs::path& target) {
        const fs::path folder = folder_of(target);
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0) throw EFileError("create", target, errno);

        static std::mutex mutex;
        static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<Holder>> holders;
        const std::scoped_lock lock(mutex);
        std::weak_ptr<Holder>& entry = holders[{info.st_dev, info.st_ino}];
        if (auto holder = entry.lock()) return holder;
        std::erase_if(holders, [](const auto& pair) { return pair.second.expired(); });

        clear_leftovers(folder);
        auto holder = std::make_shared<Holder>(folder, target);
        holders[{info.st_dev, info.st_ino}] = holder;
        return holder;
    }

    Holder(const fs::path& folder, const fs::path& target) {
        // A clearer in another process may take a new holder for a leftover before its lock is
        // taken, and remove it; then another name is tried.
        for (int attempt = 0; attempt < 8; ++attempt) {
            digits_ = random_digits();
            path_ = folder / (std::string(temporary_prefix) + digits_);
            descriptor_ =
                ::open(path_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, private_mode);
            if (descriptor_ < 0) {
                if (errno == EEXIST) continue;
                throw EFileError("create", target, errno);
            }
            const bool locked = ::flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
            // A file system without locks cannot protect the files, nor clear them.
            const bool without_locks = !locked && errno != EWOULDBLOCK;
            if ((locked || without_locks) && still_named(descriptor_, path_)) return;
            ::close(descriptor_);
        }
        throw EFileError("create", target, "No temporary name could be had beside it");
    }

    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    /// Only once its files are gone, so that a clearer finds none of them unprotected.
    ~Holder() {
        ::unlink(path_.c_str());
        ::close(descriptor_);
    }

    [[nodiscard]] fs::path NewName() const {
        return path_.parent_path() /
               (std::string(temporary_prefix) + digits_ + '-' + random_digits());
    }

private:
    std::string digits_;
    fs::path path_;
    int descriptor_ = -1;
};

FileReplacement::FileReplacement(const fs::path& target, Permissions permissions,
                                 const OwnFiles* owner)
    : TFileStream(target, -1), permissions_(permissions) {
    Check(path_, owner);
    descriptor_ = create_nameless(folder_of(path_));
    if (descriptor_ < 0) Name(true);
}

void FileReplacement::Check(const fs::path& target, const OwnFiles* owner) {
    OwnFiles::Refuse(target, owner);
    inspect_target(target);
}

FileReplacement::~FileReplacement() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void FileReplacement::Name(bool create) {
    if (!holder_) holder_ = Holder::For(path_);
    fs::path name = holder_->NewName();
    if (create) {
        descriptor_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, private_mode);
        if (descriptor_ < 0) throw EFileError("create", path_, errno);
    } else if (::linkat(AT_FDCWD, path_of_descriptor(descriptor_).c_str(), AT_FDCWD, name.c_str(),
                        AT_SYMLINK_FOLLOW) != 0) {
        throw EFileError("create", path_, errno);
    }
    temporary_ = std::move(name);
}

bool FileReplacement::ReplacesOtherBytes() {
    struct stat old {};
    if (::stat(path_.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return false;
    if (static_cast<std::uint64_t>(old.st_size) != Size()) return true;

    const int theirs = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (theirs < 0) return true;
    constexpr std::size_t piece = 1 << 16;
    std::vector<std::uint8_t> mine_buffer(piece), theirs_buffer(piece);
    bool differs = false;
    for (off_t offset = 0; !differs && offset < old.st_size;) {
        const ssize_t got = ::pread(descriptor_, mine_buffer.data(), piece, offset);
        if (got <= 0) throw EFileError("read", path_, got < 0 ? errno : EIO);
        std::size_t have = 0;
        while (have < static_cast<std::size_t>(got)) {
            const ssize_t more = ::pread(theirs, theirs_buffer.data() + have, got - have,
                                         offset + static_cast<off_t>(have));
            if (more <= 0) break;
            have += static_cast<std::size_t>(more);
        }
        differs =
            have != static_cast<std::size_t>(got) ||
            !std::equal(mine_buffer.begin(), mine_buffer.begin() + got, theirs_buffer.begin());
        offset += got;
    }
    ::close(theirs);
    return differs;
}

void FileReplacement::InheritPermissions() {
    const auto old = inspect_target(path_);
    if (!old || permissions_ == Permissions::owner_only) return;

    // Only root may give a file away, and some file systems know neither owners nor modes. The
    // old group's rights are not handed to a different group. Until now the file was private.
    const auto owner = [&](uid_t user, gid_t group) {
        return descriptor_ >= 0 ? ::fchown(descriptor_, user, group)
                                : ::lchown(temporary_.c_str(), user, group);
    };
    const bool same_group =
        owner(old->st_uid, old->st_gid) == 0 || owner(static_cast<uid_t>(-1), old->st_gid) == 0;
    const mode_t mode = old->st_mode & (same_group ? 0777 : 0707);
    std::ignore =
        descriptor_ >= 0 ? ::fchmod(descriptor_, mode) : ::chmod(temporary_.c_str(), mode);
}

void FileReplacement::Sync() {
    if (descriptor_ < 0) return;
    if (!flush_to_disk(descriptor_)) throw EFileError("write", path_, errno);
}

void FileReplacement::Flush() {
    Sync();
    if (temporary_.empty()) Name(false);
}

void FileReplacement::Close() {
    Flush();
    ::close(std::exchange(descriptor_, -1));
}

void FileReplacement::Commit() {
    if (descriptor_ >= 0) Flush();
    InheritPermissions();
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) throw EFileError("replace", path_, errno);
    temporary_.clear();
    holder_.reset();

    // The file is in place whatever happens now, and not every system can flush a folder.
    const int folder = ::open(folder_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    flush_to_disk(folder);
    ::close(folder);
}

void FileReplacement::CommitWith(FileReplacement& companion) {
    Flush();
    companion.Flush();

    // The backup is named after the companion's holder, which keeps it from being cleared.
    const char* target = companion.path_.c_str();
    const fs::path backup = companion.holder_->NewName();
    const bool is_new = !inspect_target(companion.path_);
    std::ignore = ::link(target, backup.c_str());
    try {
        companion.Commit();
        Commit();
    } catch (...) {
        if (companion.temporary_.empty()) {
            std::ignore = is_new ? ::unlink(target) : ::rename(backup.c_str(), target);
        } else {
            ::unlink(backup.c_str());
        }
        throw;
    }
    ::unlink(backup.c_str());
}

bool create_folder(const fs::path& path, std::error_code& error) {
    OwnFiles::Refuse(path);
    return fs::create_directory(path, error);
}

}  // namespace vexlo
