#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "crypto/base/types.h"

/// The few system calls that the file machinery makes in more than one place, and the folding of
/// names that it compares, each written once. Private to crypto/files/. None raises: each says
/// whether it succeeded, and leaves `errno`.
namespace vexlo {

/// The mode of every file that the machinery makes before it has its place.
inline constexpr mode_t private_mode = S_IRUSR | S_IWUSR;

/// The folder that holds `path`: "." for a bare name.
[[nodiscard]] std::filesystem::path folder_of(const std::filesystem::path& path);

/// A name as a case-ignoring file system may take it, as far as the ASCII names of the program's
/// own files go: letters in one case; "ı" (U+0131), "ſ" (U+017F), the Kelvin sign (U+212A) and
/// the ligatures "ﬅ" and "ﬆ" as the ASCII letters that their upper case or folding gives; and
/// without the dots and spaces at the end, which FAT and exFAT drop.
[[nodiscard]] std::string case_folded(std::string_view name);

/// What stands at `path`, a link being itself.
[[nodiscard]] std::optional<struct stat> inspect(const std::filesystem::path& path);

/// Brings a file's bytes to the disk, as far as the system can tell.
[[nodiscard]] bool flush_to_disk(int descriptor);

/// Brings a folder's names to the disk, where the system can flush a folder at all.
void flush_folder(const std::filesystem::path& folder);

/// Calls `visit(name)` for each entry of `folder` but "." and "..", until it returns false.
/// Whether the folder could be listed.
template <class Visit>
bool for_each_name(const std::filesystem::path& folder, Visit visit);

/// Opens `path` for reading, if it is a regular file under that very name: never a link, and never
/// waiting on a pipe. Sets `*info`. -1 otherwise.
[[nodiscard]] int open_regular(const std::filesystem::path& path, struct stat* info);

/// At most `limit` bytes from the start of an open file, or nothing where it holds more.
[[nodiscard]] std::optional<std::string> read_small(int descriptor, std::size_t limit);

/// Whether two open files hold the same `size` bytes from their starts.
[[nodiscard]] bool same_bytes(int one, int other, std::uint64_t size);

/// Whether two files were last changed at the same instant, as far as the system tells.
[[nodiscard]] bool same_time(const struct stat& one, const struct stat& other);

/// A file made under a name that is free, filled and flushed, which goes again unless `Keep`
/// succeeds: the one way that the machinery writes a file of its own in one go.
class NewFile {
public:
    NewFile(const std::filesystem::path& path, mode_t mode);
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    /// Whether it was made.
    [[nodiscard]] bool Made() const { return descriptor_ >= 0; }
    [[nodiscard]] int Descriptor() const { return descriptor_; }
    [[nodiscard]] bool Write(ByteView bytes);
    /// Flushes and closes it, and lets it stay.
    [[nodiscard]] bool Keep();
    /// The `errno` of the first step that failed.
    [[nodiscard]] int Error() const { return error_; }

private:
    bool Fail();

    std::filesystem::path path_;
    int descriptor_;
    int error_ = 0;
};

}  // namespace vexlo

#include <dirent.h>

template <class Visit>
bool vexlo::for_each_name(const std::filesystem::path& folder, Visit visit) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return false;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && !visit(name)) break;
    }
    ::closedir(listing);
    return true;
}
