/*
 * Wraps the POSIX calls by which files are inspected, compared, read, created and flushed, and
 * reports failure through return values instead of exceptions. The reading helpers work on
 * descriptors that the caller opened and still has to close. A `NewFile` is created by its
 * constructor, filled through `Write` and made to last by `Keep`; destroyed while its descriptor
 * is still open, it takes its file away with it.
 */
#include "crypto/files/disk.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace vexlo {

namespace fs = std::filesystem;

fs::path folder_of(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : ".";
}

// Lookalikes are tried before single bytes, since each spans several; other bytes outside ASCII
// pass unchanged. Dots and spaces at the end go last, so "Key. ." becomes "key", and a name of
// dots alone becomes empty.
std::string case_folded(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> lookalikes[] = {
        {"\xC4\xB1", "i"},
        {"\xC5\xBF", "s"},
        {"\xE2\x84\xAA", "k"},
        {"\xEF\xAC\x85", "st"},
        {"\xEF\xAC\x86", "st"}};
    std::string result;
    result.reserve(name.size());
    while (!name.empty()) {
        const auto lookalike = std::ranges::find_if(
            lookalikes, [&](const auto& pair) { return name.starts_with(pair.first); });
        if (lookalike != std::end(lookalikes)) {
            result += lookalike->second;
            name.remove_prefix(lookalike->first.size());
            continue;
        }
        const char c = name.front();
        result += 'A' <= c && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        name.remove_prefix(1);
    }
    while (!result.empty() && (result.back() == '.' || result.back() == ' ')) result.pop_back();
    return result;
}

// Describes a link itself, not its target. Any failure gives `nullopt`, so that does not prove the
// name is free.
std::optional<struct stat> inspect(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return info;
}

bool flush_to_disk(int descriptor) {
#ifdef F_FULLFSYNC
    // On macOS `fsync` may leave data in the drive's own cache; where a file system refuses this
    // stronger request, `fsync` has to do.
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
    // `O_NONBLOCK` keeps a FIFO without a writer from hanging the open. The type is then checked
    // on the descriptor, so swapping the path meanwhile changes nothing.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return -1;
    if (::fstat(descriptor, info) == 0 && S_ISREG(info->st_mode)) return descriptor;
    ::close(descriptor);
    return -1;
}

namespace {

/// Up to `count` bytes from `offset` on, fewer only at the end of the file; -1 on failure.
ssize_t read_at(int descriptor, std::uint64_t offset, char* bytes, std::size_t count) {
    std::size_t size = 0;
    while (size < count) {
        const ssize_t got =
            ::pread(descriptor, bytes + size, count - size, static_cast<off_t>(offset + size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

std::optional<std::string> read_small(int descriptor, std::size_t limit) {
    // The spare byte reveals a file that is too long: with a limit of 10, a file of 10 bytes reads
    // as 10 and passes, while a longer one reads as 11 and is refused.
    std::string text(limit + 1, '\0');
    const ssize_t size = read_at(descriptor, 0, text.data(), text.size());
    if (size < 0 || static_cast<std::size_t>(size) > limit) return std::nullopt;
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// Compares only the first `size` bytes, so the caller must compare lengths first. For 70000 the
// pieces are 65536 and 4464 bytes; a failed or short read counts as a difference.
bool same_bytes(int one, int other, std::uint64_t size) {
    constexpr std::size_t piece = 1 << 16;
    std::string mine(piece, '\0'), theirs(piece, '\0');
    for (std::uint64_t offset = 0; offset < size; offset += piece) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(piece, size - offset));
        if (read_at(one, offset, mine.data(), count) != static_cast<ssize_t>(count) ||
            read_at(other, offset, theirs.data(), count) != static_cast<ssize_t>(count) ||
            mine.compare(0, count, theirs, 0, count) != 0) {
            return false;
        }
    }
    return true;
}

bool same_time(const struct stat& one, const struct stat& other) {
#ifdef __APPLE__
    const timespec& a = one.st_mtimespec;
    const timespec& b = other.st_mtimespec;
#else
    const timespec& a = one.st_mtim;
    const timespec& b = other.st_mtim;
#endif
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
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
            // A write of zero bytes sets no `errno`, and trying again could loop forever.
            errno = EIO;
            return Fail();
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return true;
}

bool NewFile::Keep() {
    if (!flush_to_disk(descriptor_)) return Fail();
    // Given up before closing, so that the destructor neither closes it twice nor unlinks the kept
    // file. A failed flush returns earlier and leaves the file to be removed.
    const int descriptor = std::exchange(descriptor_, -1);
    return ::close(descriptor) == 0 || errno == EINTR;
}

}  // namespace vexlo
