#pragma once

#include <filesystem>
#include <string>

#include "crypto/base/types.h"

namespace vexlo {

/// The hidden files that a write waits in until it is put in place, and what a killed process
/// leaves of them. For `FileReplacement` alone: nothing outside crypto/files/ includes this.
///
/// Each write that names a file (or each folder of a write of many files) holds a lock on a file
/// `.vexlo-<H>` of its own in the target's folder, H being random digits; that holder names the
/// process that wrote it, and its files are named after it:
/// `.vexlo-<H>-<digits>` for a file that waits, `.vexlo-<H>-b<digits>` for the copy of a file that
/// a pair replaces and `.vexlo-<H>-j<digits>` for the journal of that pair (`PairJournal`).
///
/// Every new holder clears its folder first. It removes only what it can tell that a process of
/// this program left and that no living process holds: a holder that is whole, in our format,
/// naming a process that is gone, which on a file system that keeps owners and modes is this
/// user's and private, as each of ours is; and only that holder's files. Where locks and process
/// ids do not reach every machine that may write (network and FUSE file systems), a holder of
/// another boot is kept: its writer may still be at work. So is one of another sandbox (a
/// container), whose process ids mean nothing here, once it has given up its lock. A journal is
/// played only where it can be told from a stranger's: not on such a file system where every
/// file shows one owner. A copy goes only once the pair that its journal names is whole; one
/// whose pair is gone stays. Names of any other shape are never touched.
class TemporaryHolder {
public:
    /// Clears `folder`, and makes a holder there. Raises `EFileError` for `target`.
    TemporaryHolder(const std::filesystem::path& folder, const std::filesystem::path& target);
    TemporaryHolder(const TemporaryHolder&) = delete;
    TemporaryHolder& operator=(const TemporaryHolder&) = delete;
    /// Only once its files are gone, so that no clearer finds one of them unprotected.
    ~TemporaryHolder();

    /// Gives up the lock, so that a write that waits holds no descriptor: for any number of files
    /// that wait together. Its process alone tells a clearer then that it lives; a clearer in
    /// another sandbox, which cannot ask about it, keeps its files. Where the holder cannot say
    /// that its lock is given up, it keeps it.
    void Unlock();

    /// Names, unused with all likelihood, of the three kinds. Nothing is created.
    [[nodiscard]] std::filesystem::path NewName() const;
    [[nodiscard]] std::filesystem::path NewBackupName() const;
    [[nodiscard]] std::filesystem::path NewJournalName() const;

private:
    std::string digits_;
    std::filesystem::path path_;
    int descriptor_ = -1;
};

/// The boot that this process's holders name, as the system tells it; `boot` stands in for it from
/// now on in this process, so that a test can be a second machine.
void set_this_boot(std::string boot);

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
