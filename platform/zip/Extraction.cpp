#include "platform/zip/Extraction.h"

#include "crypto/base/Exception.h"
#include "platform/disk_reserve.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

/// Files wait for the commit with their descriptors, and so without a name where the system
/// allows; a transfer zip has four. Beyond this many, the oldest is closed, which names it.
constexpr std::size_t max_open_files = 16;

[[noreturn]] void refuse_folder(const fs::path& path, const std::string& reason) {
    throw Exception("Cannot extract into folder \"" + path.string() + "\". " + reason);
}

}  // namespace

// A final "/" is dropped, since it would make the system look through a link.
Extraction::Extraction(const fs::path& folder)
    : folder_(folder.has_filename() ? folder : folder.parent_path()) {
    const fs::path name = folder_.filename();
    if (name.empty() || name == "." || name == "..") {
        refuse_folder(folder, "It has no name of its own");
    }
    // The way to the folder is the user's choice, and may well lead through a link.
    std::error_code error;
    if (folder_.has_parent_path()) fs::create_directories(folder_.parent_path(), error);
    if (error) refuse_folder(folder_, error.message());
}

Extraction::~Extraction() {
    files_.clear();
    std::error_code in_use;
    for (; !new_folders_.empty(); new_folders_.pop_back()) fs::remove(new_folders_.back(), in_use);
}

void Extraction::MakeFolder(const fs::path& path) {
    std::error_code error;
    if (fs::is_symlink(path, error)) refuse_folder(path, "It is a link");
    if (create_folder(path, error)) new_folders_.push_back(path);
    if (error) refuse_folder(path, error.message());
}

void Extraction::AddFolder(const fs::path& name) {
    fs::path path = folder_;
    MakeFolder(path);
    for (const fs::path& step : name) MakeFolder(path /= step);
}

FileReplacement& Extraction::AddFile(const fs::path& name) {
    if (open_files_ == max_open_files) files_[files_.size() - open_files_--].Close();
    FileReplacement& file = files_.emplace_back(folder_ / name);
    // One write of many files, which clears each folder once.
    if (files_.size() > 1) file.JoinWriteOf(files_[files_.size() - 2]);
    ++open_files_;
    return file;
}

std::uint64_t Extraction::Room() const {
    std::error_code unknown;  // Gives the largest number; a write will then tell.
    const std::uintmax_t available = fs::space(folder_, unknown).available;
    return available > disk_reserve ? available - disk_reserve : 0;
}

void Extraction::Commit() {
    // All are on the disk before the first is put in place, and each has a name only for as long
    // as it takes to put it there.
    for (FileReplacement& file : files_) file.Sync();
    for (FileReplacement& file : files_) file.Commit();
    new_folders_.clear();
}

}  // namespace vexlo
