#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "crypto/base/types.h"

namespace vexlo {

/// The hidden files that a write waits in until it is put in place, and what a killed process
/// leaves of them. For `FileReplacement` alone: nothing outside crypto/files/ includes this.
///
/// A process that names files in a folder holds a lock on a file `.vexlo-<H>` there, H being
/// digits, for as long as it has any; it names them after it: `.vexlo-<H>-<digits>` for a file
/// and `.vexlo-<H>-j<digits>` for the journal of two files that are put in place together. What
/// no living process holds, a killed one left. Names of any other shape are never touched.
class TemporaryHolder {
public:
    /// This process's holder in the folder of `target`. Making one clears the folder first.
    /// Raises `EFileError` for `target`.
    [[nodiscard]] static std::shared_ptr<TemporaryHolder> For(const std::filesystem::path& target);

    TemporaryHolder(const std::filesystem::path& folder, const std::filesystem::path& target);
    TemporaryHolder(const TemporaryHolder&) = delete;
    TemporaryHolder& operator=(const TemporaryHolder&) = delete;
    /// Only once its files are gone, so that no clearer finds one of them unprotected.
    ~TemporaryHolder();

    /// A name for a file, unused with all likelihood. Nothing is created.
    [[nodiscard]] std::filesystem::path NewName() const;
    [[nodiscard]] std::filesystem::path NewJournalName() const;

private:
    std::string digits_;
    std::filesystem::path path_;
    int descriptor_ = -1;
};

/// Removes what killed processes left in `folder`: holders that nobody locks, and the files named
/// after them or after a holder that is gone. Before that it plays their journals.
void clear_leftovers(const std::filesystem::path& folder);

/// Says, from before the first of two files in one folder takes its place until it is destroyed,
/// how to undo the pair should a crash cut that short: `first` is put in place after `second`,
/// so while `first` still waits under its temporary name, `second` gets its old file back from
/// `backup`, or goes where it was new. Names only, so the folder may move meanwhile.
class PairJournal {
public:
    /// Whether a second file of `size` bytes fits: the journal keeps its new bytes whole.
    [[nodiscard]] static bool Fits(std::uint64_t size);

    /// Written and flushed beside both, under a name of `holder`'s, which must be the holder of
    /// `first_waiting` and `backup` too. An empty `backup` says that `second` is new. Raises
    /// `EFileError`.
    PairJournal(const TemporaryHolder& holder, const std::filesystem::path& first,
                const std::filesystem::path& first_waiting, const std::filesystem::path& second,
                const std::filesystem::path& backup, ByteView second_new);
    PairJournal(const PairJournal&) = delete;
    PairJournal& operator=(const PairJournal&) = delete;
    /// Removes the journal.
    ~PairJournal();

private:
    std::filesystem::path path_;
};

}  // namespace vexlo
