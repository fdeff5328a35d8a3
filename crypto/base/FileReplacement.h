#pragma once

#include "crypto/base/FileStream.h"

namespace vexlo {

/// The one way to write a file. The bytes go to a private file beside the target, which takes the
/// target's place in a single step on `Commit`. Until then, and after any failure or crash, the
/// target is as it was; without a `Commit` nothing is left behind.
///
/// A new file is private to its owner. Failures raise `EFileError`.
class FileReplacement : public TFileStream {
public:
    /// What becomes of the permissions of a file that is replaced.
    enum class Permissions { keep, owner_only };

    /// Refuses a target that exists and is not a regular file. A symbolic link is not one.
    explicit FileReplacement(const std::filesystem::path& target,
                             Permissions permissions = Permissions::keep);
    ~FileReplacement() override;

    /// Brings the bytes to the disk, and gives the file a name beside the target. Files that
    /// belong together are all flushed before the first is committed, so that a full disk cannot
    /// part them.
    void Flush();

    /// Brings the bytes to the disk, and leaves a file that has no name without one. After
    /// `Close`, does nothing.
    void Sync();

    /// Flushes, and gives up the descriptor, so that any number of files can wait for their
    /// `Commit`, which is all that may follow.
    void Close();

    /// Flushes, and puts the file in place.
    void Commit();

    /// Whether a file of this name can only be what an instance that was killed left behind.
    [[nodiscard]] static bool IsTemporaryName(const std::filesystem::path& name);

    /// Commits two files that are useless apart. Both are flushed first, and when this one cannot
    /// be put in place, what `companion` replaced is put back (on file systems with hard links).
    void CommitWith(FileReplacement& companion);

private:
    void InheritPermissions();

    Permissions permissions_;
    /// Empty while the file has no name, and once it is in place.
    std::filesystem::path temporary_;
};

}  // namespace vexlo
