/*
 * Gives tests real file systems to work on: disk images on loop devices, memory, bind mounts and
 * FUSE views. `why_no_mounts` must have returned nothing before any of them is built, because it
 * is also the step that moves the process into its own mount namespace. Each constructor mounts on
 * a folder inside a scratch folder, and each destructor unmounts before the base class removes
 * that scratch folder.
 */
#include "tests/support/Mounts.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vexlo::test {
namespace {

namespace fs = std::filesystem;

/// Runs a command line, and gives what it printed; raises when it fails.
std::string run(const std::string& command) {
    // Errors are printed into the same pipe, so that the exception can quote them.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) throw std::runtime_error("Cannot run " + command);
    std::string output;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    // The final newlines go, since the output of losetup serves as a device path.
    if (::pclose(pipe) != 0) throw std::runtime_error(command + " failed: " + output);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

bool on_path(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

std::optional<std::string> why_no_mounts() {
    // Worked out once: the move to a new namespace happens on the first call, and later calls
    // repeat its answer.
    static const std::optional<std::string> answer = []() -> std::optional<std::string> {
        if (::geteuid() != 0) return "mounting needs root";
        // A new namespace can still share its mounts with the old one. Making everything below /
        // private stops ours from spreading there.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return "no mount namespace of our own could be had";
        }
        return std::nullopt;
    }();
    return answer;
}

std::optional<std::string> DiskImageFolder::why_not(const std::string& file_system) {
    if (auto why = why_no_mounts()) return why;
    const bool fuse = file_system == "exfat";
    // For ext4 these are mkfs.ext4, mount and losetup; for exfat, mkfs.exfat, mount.exfat-fuse and
    // losetup.
    for (const std::string& tool : std::initializer_list<std::string>{
             "mkfs." + file_system, fuse ? "mount.exfat-fuse" : "mount", "losetup"}) {
        if (!on_path(tool)) return tool + " is missing";
    }
    if (fuse && !fs::exists("/dev/fuse")) return "/dev/fuse is missing";
    return std::nullopt;
}

// The scratch folder is declared first in the class, so it exists when this path is built from it.
// It is made for its owner alone, hence the added right to pass through.
MountPoint::MountPoint(const char* name) : mount_point_(scratch_ / name) {
    fs::create_directory(mount_point_);
    // As under /media, where every user may reach a stick.
    fs::permissions(scratch_.path(), fs::perms::others_exec | fs::perms::group_exec,
                    fs::perm_options::add);
}

DiskImageFolder::DiskImageFolder(const std::string& file_system, const std::string& options)
    : MountPoint("stick") {
    const fs::path image = scratch_ / "stick.img";
    run("truncate --size=16M '" + image.string() + "'");
    run("mkfs." + file_system + " '" + image.string() + "'");
    device_ = run("losetup --find --show '" + image.string() + "'");
    const std::string mount =
        file_system == "exfat" ? "mount.exfat-fuse " : "mount -t " + file_system + " ";
    try {
        run(mount + (options.empty() ? "" : "-o " + options + " ") + "'" + device_ + "' '" +
            mount_point_.string() + "'");
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the loop device has to be
        // released here.
        run("losetup --detach '" + device_ + "'");
        throw;
    }
}

DiskImageFolder::~DiskImageFolder() {
    // A plain unmount fails while the file system is busy. Detaching then takes it out of the tree
    // at once, and the rest follows when its last user is gone.
    if (::umount2(mount_point_.c_str(), 0) != 0) ::umount2(mount_point_.c_str(), MNT_DETACH);
    std::system(("losetup --detach '" + device_ + "' >/dev/null 2>&1").c_str());
}

TmpfsFolder::TmpfsFolder() : MountPoint("memory") {
    if (::mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, "size=16M") != 0) {
        throw std::runtime_error("Cannot mount tmpfs");
    }
}

TmpfsFolder::~TmpfsFolder() {
    ::umount2(mount_point_.c_str(), MNT_DETACH);
}

BindMount::BindMount(const fs::path& folder) : MountPoint("bound") {
    if (::mount(folder.c_str(), mount_point_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        throw std::runtime_error("Cannot bind " + folder.string());
    }
}

// If the mount were still there when the scratch folder is removed, the removal would go through
// it and delete the files of the bound folder itself.
BindMount::~BindMount() {
    ::umount2(mount_point_.c_str(), MNT_DETACH);
}

std::optional<std::string> FuseView::why_not() {
    if (auto why = why_no_mounts()) return why;
    if (!on_path("bindfs")) return "bindfs is missing";
    if (!fs::exists("/dev/fuse")) return "/dev/fuse is missing";
    return std::nullopt;
}

FuseView::FuseView(const fs::path& folder, const std::string& options) : MountPoint("view") {
    run("bindfs " + options + " '" + folder.string() + "' '" + mount_point_.string() + "'");
}

// As with a bind mount, the view has to be gone before the scratch folder is emptied.
FuseView::~FuseView() {
    if (::umount2(mount_point_.c_str(), 0) != 0) ::umount2(mount_point_.c_str(), MNT_DETACH);
}

}  // namespace vexlo::test
