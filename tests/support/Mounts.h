#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/TemporaryFolder.h"

namespace vexlo::test {

/// Why this process cannot mount file systems of its own, or nothing when it can. It can once it
/// is root and has moved into a mount namespace of its own, where its mounts stay private to it.
[[nodiscard]] std::optional<std::string> why_no_mounts();

/// An exFAT file system of a few MiB on a loop device, mounted through FUSE, as on a USB stick: it
/// ignores case, keeps no modes and has no files without names. Needs `why_no_mounts()` empty,
/// and the exFAT tools; `why_not()` says what is missing.
class ExfatFolder {
public:
    ExfatFolder();
    ExfatFolder(const ExfatFolder&) = delete;
    ExfatFolder& operator=(const ExfatFolder&) = delete;
    ~ExfatFolder();

    [[nodiscard]] static std::optional<std::string> why_not();

    [[nodiscard]] const std::filesystem::path& path() const { return mount_point_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return mount_point_ / name;
    }

private:
    TemporaryFolder scratch_;
    std::filesystem::path mount_point_;
    std::string device_;
};

/// `folder` shown a second time, at a new path. Needs `why_no_mounts()` empty.
class BindMount {
public:
    explicit BindMount(const std::filesystem::path& folder);
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    ~BindMount();

    [[nodiscard]] const std::filesystem::path& path() const { return mount_point_; }

private:
    TemporaryFolder scratch_;
    std::filesystem::path mount_point_;
};

}  // namespace vexlo::test
