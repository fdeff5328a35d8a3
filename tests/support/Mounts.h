#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/TemporaryFolder.h"

namespace vexlo::test {

/// Why this process cannot mount file systems of its own, or nothing when it can. It can once it
/// is root and has moved into a mount namespace of its own, where its mounts stay private to it.
[[nodiscard]] std::optional<std::string> why_no_mounts();

/// A folder that a file system is mounted on, in a scratch folder of its own.
class MountPoint {
public:
    MountPoint(const MountPoint&) = delete;
    MountPoint& operator=(const MountPoint&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return mount_point_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return mount_point_ / name;
    }

protected:
    explicit MountPoint(const char* name);
    ~MountPoint() = default;

    TemporaryFolder scratch_;
    std::filesystem::path mount_point_;
};

/// An exFAT file system of a few MiB on a loop device, mounted through FUSE, as on a USB stick: it
/// ignores case, keeps no modes and has no files without names. Needs `why_no_mounts()` empty,
/// and the exFAT tools; `why_not()` says what is missing. `options` go to the mount, as "umask=077"
/// or "uid=65534" do.
class ExfatFolder : public MountPoint {
public:
    explicit ExfatFolder(const std::string& options = "");
    ~ExfatFolder();

    [[nodiscard]] static std::optional<std::string> why_not();

private:
    std::string device_;
};

/// `folder` shown a second time, at a new path. Needs `why_no_mounts()` empty.
class BindMount : public MountPoint {
public:
    explicit BindMount(const std::filesystem::path& folder);
    ~BindMount();
};

/// `folder` shown a second time through FUSE, as bindfs shows it: another device, other inodes, and
/// locks of its own. Needs `why_not()` empty.
class FuseView : public MountPoint {
public:
    explicit FuseView(const std::filesystem::path& folder);
    ~FuseView();

    [[nodiscard]] static std::optional<std::string> why_not();
};

}  // namespace vexlo::test
