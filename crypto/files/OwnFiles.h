#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "crypto/base/Exception.h"

namespace vexlo {

/// The names that an owner (the tables, a token file, the key store) keeps for itself in one
/// folder. While the claim lives, neither `FileReplacement` nor `create_folder` makes a file or a
/// folder under such a name there, or replaces one, except for the owner itself.
///
/// The folder is known by its device and inode, so every path that leads to it counts: a link, a
/// second mount, another spelling. A name is compared as the folder compares names: case-folded
/// where it ignores case, as exFAT and FAT do. Another hard link of a claimed file counts too, and
/// so does a FUSE view of the folder (bindfs), known by a claimed file that shows there with the
/// same size, time and bytes.
class OwnFiles {
public:
    /// Claims the names in `folder` that match one of `patterns`, in which "*" stands for any run
    /// of characters. The folder need not exist yet. Copies share the claim, which ends with the
    /// last of them. `refusal` ends the sentence that refuses a write, after the target's quoted
    /// path: "is one of …'s own files, which …".
    OwnFiles(std::filesystem::path folder, std::vector<std::string> patterns, std::string refusal);

    /// Raises `EOwnFile` when making or replacing `target` would touch a file that an owner
    /// other than `writer` claims. A target that cannot be inspected is left for the write to
    /// refuse.
    static void Refuse(const std::filesystem::path& target, const OwnFiles* writer = nullptr);

    /// Whether `name` matches `pattern`, letters compared case-folded when `fold` is set.
    [[nodiscard]] static bool Matches(std::string_view name, std::string_view pattern, bool fold);

    struct Claim;

private:
    std::shared_ptr<Claim> claim_;
};

/// A write refused because an owner claims its target, in the owner's words.
class EOwnFile : public Exception {
public:
    EOwnFile(const std::filesystem::path& target, const std::string& refusal);

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vexlo
