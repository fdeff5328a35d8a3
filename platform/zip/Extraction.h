#pragma once

#include <deque>
#include <vector>

#include "crypto/files/FileReplacement.h"

namespace vexlo {

/// Files and folders that appear below one folder together or not at all: without a `Commit`,
/// nothing is left behind, and where the system has files without names not even a kill leaves a
/// file of the first 16. What a kill did leave, the next write into that folder removes. No
/// link is followed at or below that folder. Names are relative and free of "..". Failures raise
/// `Exception`.
class Extraction {
public:
    explicit Extraction(const std::filesystem::path& folder);
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;
    ~Extraction();

    /// Makes `name` and whatever leads to it. The empty name is the folder itself.
    void AddFolder(const std::filesystem::path& name);
    /// Starts a file in a folder that has been added, once the one before it is complete.
    [[nodiscard]] FileReplacement& AddFile(const std::filesystem::path& name);

    /// The bytes that may be written below the folder: what is free on its disk, less a reserve.
    [[nodiscard]] std::uint64_t Room() const;

    void Commit();

private:
    void MakeFolder(const std::filesystem::path& path);

    std::filesystem::path folder_;
    std::vector<std::filesystem::path> new_folders_;
    std::deque<FileReplacement> files_;
    /// The last so many of `files_` still have their descriptors, and maybe no name.
    std::size_t open_files_ = 0;
};

}  // namespace vexlo
