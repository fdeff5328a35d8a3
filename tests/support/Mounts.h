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

/// A file system of a few MiB on a loop device: `ext4`, or any other that has a `mkfs.` and a
/// `mount -t` of its name, or `exfat` through FUSE. `options` go to the mount, as "umask=077" or
/// "uid=65534" do. Needs `why_not()` empty.
class DiskImageFolder : public MountPoint {
public:
    DiskImageFolder(const std::string& file_system, const std::string& options);
    ~DiskImageFolder();

    [[nodiscard]] static std::optional<std::string> why_not(const std::string& file_system);

private:
    std::string device_;
};

/// An exFAT file system, mounted as a USB stick is: it ignores case, keeps no modes and has no
/// files without names.
class ExfatFolder : public DiskImageFolder {
public:
    explicit ExfatFolder(const std::string& options = "") : DiskImageFolder("exfat", options) {}

    [[nodiscard]] static std::optional<std::string> why_not() {
        return DiskImageFolder::why_not("exfat");
    }
};

/// A file system in memory. Needs `why_no_mounts()` empty.
class TmpfsFolder : public MountPoint {
public:
    TmpfsFolder();
    ~TmpfsFolder();
};

/// `folder` shown a second time, at a new path. Needs `why_no_mounts()` empty.
class BindMount : public MountPoint {
public:
    explicit BindMount(const std::filesystem::path& folder);
    ~BindMount();
};

/// `folder` shown a second time through FUSE, as bindfs shows it: another device, other inodes, and
/// locks of its own. `options` go to bindfs, as "--force-user=nobody" does. Needs `why_not()`
/// empty.
class FuseView : public MountPoint {
public:
    explicit FuseView(const std::filesystem::path& folder, const std::string& options = "");
    ~FuseView();

    [[nodiscard]] static std::optional<std::string> why_not();
};

}  // namespace vexlo::test
