#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vexlo::test {

/// A new, empty folder that is removed with all that it holds.
class TemporaryFolder {
public:
    explicit TemporaryFolder(
        const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

    /// Everything below the folder, as sorted relative paths.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

}  // namespace vexlo::test
