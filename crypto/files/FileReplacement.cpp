#include "crypto/files/FileReplacement.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crypto/base/Exception.h"
#include "crypto/files/Leftovers.h"
#include "crypto/files/OwnFiles.h"
#include "crypto/files/disk.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

/// The file that would be replaced, if there is one.
std::optional<struct stat> inspect_target(const fs::path& target) {
    if (is_temporary_name(target.filename().native())) throw ETemporaryName(target);
    const auto info = inspect(target);
    if (!info) {
        if (errno == ENOENT && target.has_filename()) return std::nullopt;
        throw EFileError("create", target, errno);
    }
    if (!S_ISREG(info->st_mode)) throw EFileError("replace", target, "It is not a regular file");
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

bool same_folder(const fs::path& a, const fs::path& b) {
    const auto one = inspect(folder_of(a) / ".");
    const auto other = inspect(folder_of(b) / ".");
    return one && other && one->st_dev == other->st_dev && one->st_ino == other->st_ino;
}

/// Gives `copy` the content of `file`: as a hard link, or else as a copy of its bytes and mode.
void keep_copy(const fs::path& file, const fs::path& copy) {
    if (::link(file.c_str(), copy.c_str()) == 0) return;
    TFileStream original(file);
    NewFile kept(copy, private_mode);
    std::vector<std::uint8_t> buffer(1 << 16);
    bool copied = kept.Made();
    for (std::size_t got; copied && (got = original.Read(buffer)) > 0;) {
        copied = kept.Write({buffer.data(), got});
    }
    struct stat info {};
    if (copied && ::stat(file.c_str(), &info) == 0) {
        std::ignore = ::fchmod(kept.Descriptor(), info.st_mode);
    }
    if (!copied || !kept.Keep()) throw EFileError("replace", file, kept.Error());
}

}  // namespace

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

struct FileReplacement::SharedHolder {
    fs::path folder;
    std::shared_ptr<TemporaryHolder> holder;
};

void FileReplacement::JoinWriteOf(FileReplacement& earlier) {
    if (!earlier.shared_) {
        earlier.shared_ = std::make_shared<SharedHolder>();
        if (earlier.holder_) *earlier.shared_ = {folder_of(earlier.path_), earlier.holder_};
    }
    shared_ = earlier.shared_;
}

void FileReplacement::Name(bool create) {
    const fs::path folder = folder_of(path_);
    if (!holder_ && shared_ && shared_->holder && shared_->folder == folder)
        holder_ = shared_->holder;
    if (!holder_) holder_ = std::make_shared<TemporaryHolder>(folder, path_);
    if (shared_) *shared_ = {folder, holder_};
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
    const std::uint64_t size = Size();
    if (static_cast<std::uint64_t>(old.st_size) != size) return true;

    const int theirs = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (theirs < 0) return true;
    const bool same = same_bytes(descriptor_, theirs, size);
    ::close(theirs);
    return !same;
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
    holder_->Unlock();
}

void FileReplacement::Commit() {
    if (descriptor_ >= 0) Flush();
    InheritPermissions();
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) throw EFileError("replace", path_, errno);
    temporary_.clear();
    holder_.reset();
    // The file is in place whatever happens now.
    flush_folder(folder_of(path_));
}

bool FileReplacement::WaitUnder(const std::shared_ptr<TemporaryHolder>& holder) {
    const fs::path name = holder->NewName();
    if (::rename(temporary_.c_str(), name.c_str()) != 0) return false;
    temporary_ = name;
    holder_ = holder;
    return true;
}

void FileReplacement::CommitWith(FileReplacement& companion) {
    Flush();
    companion.Flush();

    // The backup and the journal are named after the companion's holder, which this file's
    // waits under too where both share a folder: a clearer then finds them all under one holder.
    // The companion lets go of it once it is in place, so it is held here.
    const std::shared_ptr<TemporaryHolder> holder = companion.holder_;
    const fs::path& target = companion.path_;
    const bool is_new = !inspect_target(target);
    // A crash between the two renames can be undone where both files share a folder and the
    // companion is small: a tag.
    const bool journaled =
        PairJournal::Fits(companion.Size()) && same_folder(path_, target) && WaitUnder(holder);
    fs::path backup;
    std::optional<PairJournal> journal;
    try {
        if (!is_new) {
            backup = holder->NewBackupName();
            keep_copy(target, backup);
        }
        if (journaled) {
            std::vector<std::uint8_t> bytes(companion.Size());
            if (::pread(companion.descriptor_, bytes.data(), bytes.size(), 0) !=
                static_cast<ssize_t>(bytes.size())) {
                throw EFileError("read", target, errno);
            }
            journal.emplace(*holder, path_, temporary_, target, backup, bytes);
        }
        companion.Commit();
        Commit();
    } catch (...) {
        // The companion is put back. Where that fails, its old bytes stay in the hidden copy
        // rather than nowhere, and the message names it.
        if (companion.temporary_.empty()) {
            if (is_new) {
                std::ignore = ::unlink(target.c_str());
            } else if (::rename(backup.c_str(), target.c_str()) != 0) {
                throw EFileError("replace", target,
                                 "Its old version could not be put back, and waits beside it as " +
                                     backup.filename().string());
            }
        }
        if (!backup.empty()) ::unlink(backup.c_str());
        throw;
    }
    if (!backup.empty()) ::unlink(backup.c_str());
}

void FileReplacement::RecoverBeside(const fs::path& file) {
    // A new holder clears its folder. Where none can be made, nothing could be put back either.
    try {
        TemporaryHolder clearer(folder_of(file), file);
    } catch (const EFileError&) {
    }
}

bool create_folder(const fs::path& path, std::error_code& error) {
    const fs::path name = path.has_filename() ? path.filename() : path.parent_path().filename();
    if (is_temporary_name(name.native())) throw ETemporaryName(path);
    OwnFiles::Refuse(path);
    return fs::create_directory(path, error);
}

}  // namespace vexlo
