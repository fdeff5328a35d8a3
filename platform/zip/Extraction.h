#pragma once

#include <deque>
#include <vector>

#include "crypto/base/FileReplacement.h"

namespace vexlo {

/// Files and folders that appear below one folder together or not at all: without a `Commit`,
/// nothing is left behind. No link is followed at or below that folder. Names are relative and
/// free of "..". Failures raise `Exception`.
class Extraction {
public:
    explicit Extraction(const std::filesystem::path& folder);
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;
    ~Extraction();

    /// Makes `name` and whatever leads to it. The empty name is the folder itself.
    void AddFolder(const std::filesystem::path& name);
    /// Starts a file in a folder that has been added.
    [[nodiscard]] FileReplacement& AddFile(const std::filesystem::path& name);

    /// The bytes that are free on the folder's disk.
    [[nodiscard]] std::uint64_t Room() const;

    void Commit();

private:
    void MakeFolder(const std::filesystem::path& path);

    std::filesystem::path folder_;
    std::vector<std::filesystem::path> new_folders_;
    std::deque<FileReplacement> files_;
};

}  // namespace vexlo
