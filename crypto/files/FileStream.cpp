/*
 * Reads and writes through a descriptor that closes with its object, and tells whether two paths
 * mean one file. Both directions advance a position kept beside the descriptor, which lets
 * SetPosition skip needless seeks. That holds only while nothing else moves the descriptor's
 * offset.
 */
#include "crypto/files/FileStream.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crypto/base/Exception.h"

namespace vexlo {

namespace fs = std::filesystem;

TFileStream::TFileStream(fs::path path, int descriptor)
    : path_(std::move(path)), descriptor_(descriptor) {}

// The delegated constructor completes the object, so the destructor closes the descriptor when a
// check below throws.
TFileStream::TFileStream(const fs::path& path) : TFileStream(path, -1) {
    // Opening a pipe that nobody writes to must not wait for ever; reads block as usual.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor_ < 0 || ::fcntl(descriptor_, F_SETFL, 0) != 0) {
        throw EFileError("open", path_, errno);
    }
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) throw EFileError("open", path_, errno);
    if (S_ISDIR(info.st_mode)) throw EFileError("open", path_, EISDIR);
    // Without a writer it would read as an empty file, and that as a success.
    if (S_ISFIFO(info.st_mode)) throw EFileError("open", path_, "It is a pipe");
}

TFileStream::~TFileStream() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

// May return fewer bytes than asked for; 0 means the end, or an empty buffer.
std::size_t TFileStream::Read(ByteSpan buffer) {
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer.data(), buffer.size());
        if (count >= 0) {
            position_ += count;
            return count;
        }
        if (errno != EINTR) throw EFileError("read", path_, errno);
    }
}

void TFileStream::Write(ByteView bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor_, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        // A count of 0 sets no errno and would loop for ever, so it is raised as EIO.
        if (count <= 0) throw EFileError("write", path_, count < 0 ? errno : EIO);
        position_ += count;
        bytes = bytes.subspan(count);
    }
}

std::uint64_t TFileStream::Size() const {
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) throw EFileError("read", path_, errno);
    return info.st_size;
}

void TFileStream::SetPosition(std::uint64_t position) {
    if (position == position_) return;
    if (::lseek(descriptor_, static_cast<off_t>(position), SEEK_SET) < 0) {
        throw EFileError("read", path_, errno);
    }
    position_ = position;
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code missing;
    if (fs::equivalent(a, b, missing)) return true;
    // The leading "." gives a bare name a folder: "a.txt" becomes "./a.txt", in ".". An absolute
    // path replaces the "." and keeps its own folder.
    const auto folder = [](const fs::path& path) { return ("." / path).parent_path(); };
    return a.has_filename() && a.filename() == b.filename() &&
           fs::equivalent(folder(a), folder(b), missing);
}

}  // namespace vexlo
