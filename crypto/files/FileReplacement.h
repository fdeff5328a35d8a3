#pragma once

#include <memory>
#include <system_error>

#include "crypto/base/Exception.h"
#include "crypto/files/FileStream.h"

namespace vexlo {

class OwnFiles;
class TemporaryHolder;

/// The one way to write a file. The bytes go to a private file beside the target, which takes the
/// target's place in a single step on `Commit`. Until then, and after any failure or crash, the
/// target is as it was; without a `Commit` nothing is left behind but, after a kill, a hidden file
/// that the next write into that folder removes, by this process or any other.
///
/// A file that an owner claims (`OwnFiles`) is refused, unless that owner writes it. A new file is
/// private to its owner. Failures raise `EFileError`.
class FileReplacement : public TFileStream {
public:
    /// What becomes of the permissions of a file that is replaced.
    enum class Permissions { keep, owner_only };

    /// Refuses a target that exists and is not a regular file, a symbolic link being none, and
    /// one whose name `is_temporary_name` (`ETemporaryName`).
    /// `owner` may write the names that it claims.
    explicit FileReplacement(const std::filesystem::path& target,
                             Permissions permissions = Permissions::keep,
                             const OwnFiles* owner = nullptr);
    ~FileReplacement() override;

    /// Raises what constructing one for `target` would, and writes nothing: for a run of several
    /// files that must be refused before the first is written.
    static void Check(const std::filesystem::path& target, const OwnFiles* owner = nullptr);

    /// Whether a file stands at the target with other bytes than those written so far: sizes
    /// first, then the bytes. Leaves the position at the end.
    [[nodiscard]] bool ReplacesOtherBytes();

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

    /// Makes this file a part of the write of `earlier`: where both stand in one folder, under one
    /// spelling, this one waits under the same holder, which lives as long as a file of the write
    /// does, so that a write of many files (a zip's members) clears their folder once rather than
    /// once a file, whether they are named as they are closed or as they take their places.
    void JoinWriteOf(FileReplacement& earlier);

    /// Flushes, and puts the file in place.
    void Commit();

    /// Commits two files that are useless apart. Both are flushed first, and when this one cannot
    /// be put in place, what `companion` replaced is put back; where even that fails, the old
    /// file stays in a hidden copy beside it, which the error names. Where both share a folder
    /// and `companion` is small, a crash between the two steps leaves a journal, by which the
    /// next write into that folder, or `RecoverBeside`, puts the old pair back.
    void CommitWith(FileReplacement& companion);

    /// Puts back what a crash left beside `file`, as the next write into its folder would: for a
    /// pair that is about to be read.
    static void RecoverBeside(const std::filesystem::path& file);

private:
    /// Moves the file, which has a name, under `holder`'s, in the same folder. Whether it could.
    bool WaitUnder(const std::shared_ptr<TemporaryHolder>& holder);
    /// Gives the file a name of `holder_`'s, by linking `descriptor_` or else by creating it.
    void Name(bool create);
    void InheritPermissions();

    /// What the files of one write share: the holder of the folder that the last of them was
    /// named in.
    struct SharedHolder;

    Permissions permissions_;
    std::shared_ptr<SharedHolder> shared_;
    std::shared_ptr<TemporaryHolder> holder_;
    /// Empty while the file has no name, and once it is in place.
    std::filesystem::path temporary_;
};

/// Whether `name` has the shape of the hidden files that writes wait in, as a file system that
/// ignores case takes it (".vexlo-" and digits). Nothing from outside may take such a name: a
/// write refuses it, and a name check that takes names from outside should too.
[[nodiscard]] bool is_temporary_name(std::string_view name);

/// The refusal of a target whose name `is_temporary_name`. Those who take names from outside say
/// why in their own words.
class ETemporaryName : public EFileError {
public:
    explicit ETemporaryName(const std::filesystem::path& target)
        : EFileError("create", target, "The name is kept for temporary files"), path_(target) {}

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Makes the folder `path`, as `FileReplacement` makes a file: never under a name that an owner
/// claims (`EOwnFile`) or of the temporary shape (`ETemporaryName`). As
/// `std::filesystem::create_directory` otherwise: whether it was made, false with `error` clear
/// where a folder already stood.
bool create_folder(const std::filesystem::path& path, std::error_code& error);

}  // namespace vexlo
