#include "crypto/files/disk.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace vexlo {

namespace fs = std::filesystem;

fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : ".";
}

std::optional<struct stat> inspect(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return info;
}

bool flush_to_disk(int descriptor) {
#ifdef F_FULLFSYNC
    if (::fcntl(descriptor, F_FULLFSYNC) == 0) return true;
#endif
    return ::fsync(descriptor) == 0;
}

void flush_folder(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    std::ignore = flush_to_disk(descriptor);
    ::close(descriptor);
}

int open_regular(const fs::path& path, struct stat* info) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return -1;
    if (::fstat(descriptor, info) == 0 && S_ISREG(info->st_mode)) return descriptor;
    ::close(descriptor);
    return -1;
}

std::optional<std::string> read_small(int descriptor, std::size_t limit) {
    std::string text(limit + 1, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t got =
            ::pread(descriptor, text.data() + size, text.size() - size, static_cast<off_t>(size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (size > limit) return std::nullopt;
    text.resize(size);
    return text;
}

NewFile::NewFile(const fs::path& path, mode_t mode)
    : path_(path),
      descriptor_(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode)),
      error_(descriptor_ < 0 ? errno : 0) {}

NewFile::~NewFile() {
    if (descriptor_ < 0) return;
    ::close(descriptor_);
    ::unlink(path_.c_str());
}

bool NewFile::Fail() {
    error_ = errno;
    return false;
}

bool NewFile::Write(ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return Fail();
        if (count == 0) {
            errno = EIO;
            return Fail();
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return true;
}

bool NewFile::Keep() {
    if (!flush_to_disk(descriptor_)) return Fail();
    const int descriptor = std::exchange(descriptor_, -1);
    return ::close(descriptor) == 0 || errno == EINTR;
}

}  // namespace vexlo
