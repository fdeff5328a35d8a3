#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace vexlo {

/// The hidden files that a write waits in until it is put in place, and what a killed process
/// leaves of them. For `FileReplacement`.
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

/// Says, from before the first of two files takes its place until `Close`, how to undo a pair
/// that a crash left half new: `first` is put in place after `second`, so while `first` still
/// holds its old file (or none), `second` gets its old file back from `backup` (or is removed).
class PairJournal {
public:
    /// Written and flushed beside `second`, under a name of `holder`'s, which is its folder's.
    /// `second_new` is the file about to take `second`'s place. Raises `EFileError`.
    PairJournal(const TemporaryHolder& holder, const std::filesystem::path& first,
                const std::filesystem::path& second, const std::filesystem::path& backup,
                const struct stat& second_new);
    PairJournal(const PairJournal&) = delete;
    PairJournal& operator=(const PairJournal&) = delete;
    /// Removes the journal.
    ~PairJournal();

private:
    std::filesystem::path path_;
};

}  // namespace vexlo
