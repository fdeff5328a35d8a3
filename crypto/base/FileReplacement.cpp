#include "crypto/base/FileReplacement.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crypto/base/Exception.h"
#include "crypto/base/endian.h"
#include "crypto/base/random.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

constexpr mode_t private_mode = S_IRUSR | S_IWUSR;

fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : ".";
}

constexpr std::string_view temporary_prefix = ".vexlo-";

/// Independent of the target's name, which may already be as long as a name can be.
fs::path unused_name_beside(const fs::path& target) {
    std::uint8_t noise[8];
    raise_on_failure(rand_read_dev_urandom(sizeof noise, noise));
    return folder_of(target) /
           (std::string(temporary_prefix) + std::to_string(load_le<std::uint64_t>(noise)));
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

bool FileReplacement::IsTemporaryName(const fs::path& name) {
    const std::string text = name.string();
    return text.starts_with(temporary_prefix) && text.size() > temporary_prefix.size() &&
           std::all_of(text.begin() + temporary_prefix.size(), text.end(),
                       [](char c) { return '0' <= c && c <= '9'; });
}

FileReplacement::FileReplacement(const fs::path& target, Permissions permissions)
    : TFileStream(target, -1), permissions_(permissions) {
    inspect_target(path_);
    descriptor_ = create_nameless(folder_of(path_));
    if (descriptor_ >= 0) return;

    temporary_ = unused_name_beside(path_);
    descriptor_ = ::open(temporary_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, private_mode);
    if (descriptor_ < 0) throw EFileError("create", path_, errno);
}

FileReplacement::~FileReplacement() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void FileReplacement::InheritPermissions() {
    const auto old = inspect_target(path_);
    if (!old || permissions_ == Permissions::owner_only) return;

    // Only root may give a file away, and some file systems know neither owners nor modes. The
    // old group's rights are not handed to a different group.
    const bool same_group = ::fchown(descriptor_, old->st_uid, old->st_gid) == 0 ||
                            ::fchown(descriptor_, static_cast<uid_t>(-1), old->st_gid) == 0;
    std::ignore = ::fchmod(descriptor_, old->st_mode & (same_group ? 0777 : 0707));
}

void FileReplacement::Sync() {
    if (descriptor_ < 0) return;
    InheritPermissions();
    if (!flush_to_disk(descriptor_)) throw EFileError("write", path_, errno);
}

void FileReplacement::Flush() {
    Sync();
    if (!temporary_.empty()) return;

    fs::path name = unused_name_beside(path_);
    const std::string nameless = path_of_descriptor(descriptor_);
    if (::linkat(AT_FDCWD, nameless.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        throw EFileError("create", path_, errno);
    }
    temporary_ = std::move(name);
}

void FileReplacement::Close() {
    Flush();
    ::close(std::exchange(descriptor_, -1));
}

void FileReplacement::Commit() {
    if (descriptor_ >= 0) Flush();
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) throw EFileError("replace", path_, errno);
    temporary_.clear();

    // The file is in place whatever happens now, and not every system can flush a folder.
    const int folder = ::open(folder_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    flush_to_disk(folder);
    ::close(folder);
}

void FileReplacement::CommitWith(FileReplacement& companion) {
    Flush();
    companion.Flush();

    const char* target = companion.path_.c_str();
    const fs::path backup = unused_name_beside(companion.path_);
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

}  // namespace vexlo
