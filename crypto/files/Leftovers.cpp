#include "crypto/files/Leftovers.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include "crypto/base/Exception.h"
#include "crypto/base/endian.h"
#include "crypto/base/random.h"
#include "crypto/files/FileReplacement.h"
#include "crypto/files/disk.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view prefix = ".vexlo-";
constexpr char backup_mark = 'b';
constexpr char journal_mark = 'j';

bool all_digits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return '0' <= c && c <= '9'; });
}

struct TemporaryName {
    enum class Kind { holder, file, backup, journal } kind;
    std::string_view holder;  ///< Its digits.
};

/// What a name of ours is, or nothing for any other name.
std::optional<TemporaryName> parse(std::string_view name) {
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    const std::string_view holder = name.substr(0, dash);
    if (!all_digits(holder)) return std::nullopt;
    if (dash == std::string_view::npos) return TemporaryName{TemporaryName::Kind::holder, holder};

    std::string_view rest = name.substr(dash + 1);
    auto kind = TemporaryName::Kind::file;
    if (rest.starts_with(backup_mark) || rest.starts_with(journal_mark)) {
        kind = rest.front() == backup_mark ? TemporaryName::Kind::backup
                                           : TemporaryName::Kind::journal;
        rest.remove_prefix(1);
    }
    if (!all_digits(rest)) return std::nullopt;
    return TemporaryName{kind, holder};
}

bool is_of(std::string_view name, TemporaryName::Kind kind, std::string_view holder) {
    const auto temporary = parse(name);
    return temporary && temporary->kind == kind && temporary->holder == holder;
}

std::string hex_of(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        hex += digits[value >> 4];
        hex += digits[value & 15];
    }
    return hex;
}

/// Independent of the target's name, which may already be as long as a name can be.
std::string random_digits() {
    std::uint8_t noise[8];
    raise_on_failure(rand_read_dev_urandom(sizeof noise, noise));
    return std::to_string(load_le<std::uint64_t>(noise));
}

/// A small file of the system's, or an empty text.
std::string system_text(const fs::path& path) {
    struct stat info {};
    const int descriptor = open_regular(path, &info);
    if (descriptor < 0) return {};
    std::string text = read_small(descriptor, 4096).value_or("");
    ::close(descriptor);
    return text;
}

std::string& this_boot() {
    static std::string boot = [] {
        std::string id = system_text("/proc/sys/kernel/random/boot_id");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        return id;
    }();
    return boot;
}

/// When the process `pid` started, in the system's ticks since the boot, or an empty text.
std::string start_of(pid_t pid) {
    // The 22nd field; the second, the name, is in parentheses and may hold anything.
    const std::string stat = system_text("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return {};
    std::string_view rest = std::string_view(stat).substr(name_end + 1);
    for (int field = 3; field < 22; ++field) {
        const std::size_t space = rest.find(' ', 1);
        if (space == std::string_view::npos) return {};
        rest.remove_prefix(space);
    }
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find(' ')));
}

/// The processes whose ids this process sees, as the system names them: a sandbox (a container)
/// has ids of its own, which name other processes or none outside it. Asked anew each
/// time, since a process may fork into a new one. Empty where the system tells nothing.
std::string this_sandbox() {
#ifdef __linux__
    char link[64];
    const ssize_t size = ::readlink("/proc/self/ns/pid", link, sizeof link);
    if (size > 0) return std::string(link, static_cast<std::size_t>(size));
#endif
    return {};
}

/// What a holder says, in lines: this format, then the boot, the sandbox, the process id, and the
/// time the process started, which names it among all that ever ran on a machine, so that a
/// reused id is not taken for the process that left a file. Where the system tells neither boot
/// nor start, the id alone. A line `given_up` follows once its lock is given up (`Unlock`).
constexpr std::string_view holder_format = "vexlo holder 2";
enum Line { format, boot, sandbox, process, start, line_count };
constexpr std::string_view given_up = "lock given up";
/// More digits than any system's process ids have, and fewer than overflow.
constexpr std::size_t longest_process_id = 9;

std::string this_process() {
    const pid_t pid = ::getpid();  // Asked anew each time, since a process may fork.
    return std::string(holder_format) + '\n' + this_boot() + '\n' + this_sandbox() + '\n' +
           std::to_string(pid) + '\n' + start_of(pid) + '\n';
}

/// What holds in a folder, told by the file system and by this process's own new holder.
struct FolderKind {
    /// Files show the owner and mode that they were made with, so that another user's are told
    /// apart. FAT, exFAT and NTFS mounts show one owner and mode for every file.
    bool keeps_owners;
    /// Machines that share no locks and no process ids may write there at once.
    bool shared;
};

bool shared_between_machines([[maybe_unused]] const fs::path& folder,
                             [[maybe_unused]] dev_t device) {
#ifdef __linux__
    struct statfs system {};
    if (::statfs(folder.c_str(), &system) != 0) return true;
    using Magic = std::make_unsigned_t<decltype(system.f_type)>;
    constexpr Magic fuse = 0x65735546;
    constexpr Magic network[] = {0x6969 /* NFS */,
                                 0x517B /* SMB */,
                                 0xFF534D42 /* CIFS */,
                                 0xFE534D42 /* SMB2 */,
                                 0x01021997 /* 9P */,
                                 0x00C36400 /* Ceph */,
                                 0x5346414F /* AFS */,
                                 0x6B414653 /* kAFS */,
                                 0x73757245 /* Coda */,
                                 0x564C /* NCP */,
                                 0x7461636F /* OCFS2 */,
                                 0x01161970 /* GFS2 */,
                                 0x0BD00BD0 /* Lustre */};
    const auto type = static_cast<Magic>(system.f_type);
    // FUSE over a disk of this machine (fuseblk: exFAT, NTFS) is as local as that disk; any other
    // FUSE file system may pass what it is asked to another machine (sshfs).
    if (type == fuse) return ::major(device) == 0;
    return std::ranges::find(network, type) != std::end(network);
#elif defined(MNT_LOCAL)
    struct statfs system {};
    return ::statfs(folder.c_str(), &system) != 0 || !(system.f_flags & MNT_LOCAL);
#else
    return false;
#endif
}

FolderKind kind_of(const fs::path& folder, const struct stat& own_holder) {
    return {own_holder.st_uid == ::geteuid() && (own_holder.st_mode & 07777) == private_mode,
            shared_between_machines(folder, own_holder.st_dev)};
}

/// Whether a journal here can be told from a stranger's. Where files show no owners, anyone who
/// may write there may change any file anyway, as on a stick; not so on a share, whose server may
/// let others make files beside the user's that they cannot change.
bool plays_journals(const FolderKind& kind) {
    return kind.keeps_owners || !kind.shared;
}

/// Whether a file may be one that a process of this user's made here.
bool may_be_ours(const struct stat& info, const FolderKind& kind) {
    return S_ISREG(info.st_mode) && info.st_nlink == 1 &&
           (!kind.keeps_owners ||
            (info.st_uid == ::geteuid() && (info.st_mode & 07777) == private_mode));
}

/// Whether a holder's text is whole, ours, and names a process that is gone.
bool names_a_gone_process(std::string_view text, const FolderKind& kind) {
    std::vector<std::string_view> lines;
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    const bool unlocked = lines.size() == line_count + 1 && lines.back() == given_up;
    if (!text.empty() || (lines.size() != line_count && !unlocked) ||
        lines[format] != holder_format || !all_digits(lines[process]) ||
        lines[process].size() > longest_process_id) {
        return false;
    }
    // Another machine's, or this one's before a restart: its lock alone tells, where locks reach
    // every machine that may write here.
    if (lines[boot] != this_boot()) return !kind.shared;
    // Another sandbox's, whose id tells nothing here: its lock alone tells, unless it gave that up.
    if (lines[sandbox] != this_sandbox()) return !unlocked;
    pid_t pid = 0;
    for (const char digit : lines[process]) pid = pid * 10 + (digit - '0');
    if (::kill(pid, 0) != 0 && errno != EPERM) return true;
    return !lines[start].empty() && start_of(pid) != lines[start];
}

/// Takes the lock of the holder at `path`, if it is ours and no living process has it. A lock
/// alone is not enough: FUSE's exFAT gives each spelling of a path an inode, and so a lock, of
/// its own.
int lock_if_abandoned(const fs::path& path, const FolderKind& kind) {
    struct stat open {};
    const int descriptor = open_regular(path, &open);
    if (descriptor < 0) return -1;
    const auto named = inspect(path);
    const auto text = read_small(descriptor, 4096);
    const bool abandoned = may_be_ours(open, kind) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
                           named && open.st_ino == named->st_ino && text &&
                           names_a_gone_process(*text, kind);
    if (abandoned) return descriptor;
    ::close(descriptor);
    return -1;
}

/// A journal holds these fields, each ended by a NUL, which no name holds. All names are in the
/// journal's folder, so that the folder may be renamed or mounted elsewhere meanwhile.
enum Field { version, second, backup, second_new, first, first_waiting, field_count };
constexpr std::string_view journal_version = "pair 3";
/// A tag, with room to spare.
constexpr std::size_t largest_second = 4096;
constexpr std::size_t longest_journal = 4 * 256 + 2 * largest_second + 64;

struct Journal {
    std::string second, backup, second_new, first_waiting;
};

/// The journal at `path`, if it can be ours: of a holder that is (the caller has checked that),
/// naming only that holder's files beside the pair's second file.
std::optional<Journal> read_journal(const fs::path& path, std::string_view holder,
                                    const FolderKind& kind) {
    struct stat info {};
    const int descriptor = open_regular(path, &info);
    if (descriptor < 0) return std::nullopt;
    const auto text = may_be_ours(info, kind) && plays_journals(kind)
                          ? read_small(descriptor, longest_journal)
                          : std::nullopt;
    ::close(descriptor);
    if (!text) return std::nullopt;
    std::vector<std::string_view> fields;
    for (std::string_view rest = *text; !rest.empty();) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    const auto is_name = [](std::string_view part) {
        return !part.empty() && part != "." && part != ".." &&
               part.find('/') == std::string_view::npos && !is_temporary_name(part);
    };
    using Kind = TemporaryName::Kind;
    if (fields.size() != field_count || fields[version] != journal_version ||
        !is_name(fields[second]) || !is_of(fields[first_waiting], Kind::file, holder) ||
        (!fields[backup].empty() && !is_of(fields[backup], Kind::backup, holder))) {
        return std::nullopt;
    }
    return Journal{std::string(fields[second]), std::string(fields[backup]),
                   std::string(fields[second_new]), std::string(fields[first_waiting])};
}

/// The bytes of a small regular file, or nothing.
std::optional<std::string> small_file(const fs::path& path) {
    struct stat info {};
    const int descriptor = open_regular(path, &info);
    if (descriptor < 0) return std::nullopt;
    auto text = read_small(descriptor, largest_second);
    ::close(descriptor);
    return text;
}

/// Makes whole the pair that a crash left as `journal` says, and whether it now is: old (the
/// second file got its old bytes back, or goes where it was new) or new (the first file found its
/// place before the crash). Not where the pair has gone meanwhile, or a step fails: then the
/// journal and its copy stay.
bool make_whole(const fs::path& folder, const Journal& journal) {
    if (!inspect(folder / journal.first_waiting)) return errno == ENOENT;
    const fs::path second_path = folder / journal.second;
    const auto second_now = small_file(second_path);
    if (second_now && hex_of(*second_now) == journal.second_new) {
        return journal.backup.empty()
                   ? ::unlink(second_path.c_str()) == 0
                   : ::rename((folder / journal.backup).c_str(), second_path.c_str()) == 0;
    }
    // The crash came before the second file took its place: it is as it was, unless the pair
    // has moved, which the copy outlasts.
    if (journal.backup.empty()) return true;
    const auto old = inspect(folder / journal.backup);
    const auto now = inspect(second_path);
    if (old && now && old->st_dev == now->st_dev && old->st_ino == now->st_ino) return true;
    const auto old_bytes = small_file(folder / journal.backup);
    return old_bytes && second_now && *old_bytes == *second_now;
}

/// The holders of this process that live: no clearer need read them to know. (A process that
/// writes many files at once, a zip's members, would otherwise read each of them at every write.)
struct OwnHolders {
    std::mutex mutex;
    std::set<std::string, std::less<>> digits;
};

OwnHolders& own_holders() {
    static OwnHolders holders;
    return holders;
}

void remove_regular(const fs::path& path) {
    const auto info = inspect(path);
    if (info && S_ISREG(info->st_mode)) ::unlink(path.c_str());
}

/// Removes what killed processes of this program left in `folder`, after playing their journals.
void clear_leftovers(const fs::path& folder, const FolderKind& kind) {
    using Kind = TemporaryName::Kind;
    std::set<std::string, std::less<>> holders;
    {
        OwnHolders& own = own_holders();
        const std::scoped_lock listing(own.mutex);
        // What cannot be listed stays, and harms nothing.
        std::ignore = for_each_name(folder, [&](std::string_view name) {
            const auto temporary = parse(name);
            if (temporary && temporary->kind == Kind::holder &&
                !own.digits.contains(temporary->holder)) {
                holders.emplace(temporary->holder);
            }
            return true;
        });
    }

    // Holders that are gone, or not ours, or live, have no files of this clearer's.
    struct Leftovers {
        int lock;
        std::vector<std::string> files, backups, journals;
    };
    std::map<std::string, Leftovers, std::less<>> by_holder;
    for (const std::string& holder : holders) {
        const int lock = lock_if_abandoned(folder / (std::string(prefix) + holder), kind);
        if (lock >= 0) by_holder.emplace(holder, Leftovers{lock, {}, {}, {}});
    }
    // Their files are listed only now that no writer can add one: a file named just before its
    // writer was killed would otherwise outlive its holder, and no clearer would take it.
    const auto collect = [&](std::string_view name) {
        const auto temporary = parse(name);
        const auto found = temporary ? by_holder.find(temporary->holder) : by_holder.end();
        if (found == by_holder.end()) return true;
        Leftovers& leftovers = found->second;
        if (temporary->kind == Kind::file) leftovers.files.emplace_back(name);
        if (temporary->kind == Kind::backup) leftovers.backups.emplace_back(name);
        if (temporary->kind == Kind::journal) leftovers.journals.emplace_back(name);
        return true;
    };
    const bool listed = by_holder.empty() || for_each_name(folder, collect);

    for (const auto& [holder, leftovers] : by_holder) {
        const fs::path holder_path = folder / (std::string(prefix) + holder);
        if (!listed) {
            ::close(leftovers.lock);
            continue;
        }
        std::set<std::string, std::less<>> kept, done;
        for (const std::string& name : leftovers.journals) {
            const auto journal = read_journal(folder / name, holder, kind);
            if (journal && make_whole(folder, *journal)) {
                done.insert(name);
                done.insert(journal->backup);
            } else {
                kept.insert(name);
                if (journal) kept.insert({journal->first_waiting, journal->backup});
            }
        }
        bool emptied = kept.empty();
        for (const std::string& name : leftovers.files) {
            if (!kept.contains(name)) remove_regular(folder / name);
        }
        for (const auto* names : {&leftovers.backups, &leftovers.journals}) {
            for (const std::string& name : *names) {
                if (done.contains(name)) {
                    remove_regular(folder / name);
                } else {
                    emptied = false;
                }
            }
        }
        // A holder goes with the last of its files.
        if (emptied) ::unlink(holder_path.c_str());
        ::close(leftovers.lock);
    }
}

}  // namespace

bool is_temporary_name(std::string_view name) {
    return parse(case_folded(name)).has_value();
}

void set_this_boot(std::string boot) {
    this_boot() = std::move(boot);
}

TemporaryHolder::TemporaryHolder(const fs::path& folder, const fs::path& target) {
    const std::string process = this_process();
    const auto drop = [this] {
        ::unlink(path_.c_str());
        ::close(std::exchange(descriptor_, -1));
    };
    for (int attempt = 0; attempt < 8 && descriptor_ < 0; ++attempt) {
        digits_ = random_digits();
        path_ = folder / (std::string(prefix) + digits_);
        descriptor_ =
            ::open(path_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, private_mode);
        if (descriptor_ < 0) {
            if (errno == EEXIST) continue;
            throw EFileError("create", target, errno);
        }
        // A clearer that took the lock first finds the holder unwritten, which is not ours, and
        // leaves it; this one takes another name then. On a file system without locks, the
        // process named inside still tells.
        if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            drop();
            continue;
        }
        if (::write(descriptor_, process.data(), process.size()) !=
            static_cast<ssize_t>(process.size())) {
            const int error = errno;
            drop();
            throw EFileError("create", target, error);
        }
    }
    if (descriptor_ < 0)
        throw EFileError("create", target, "No temporary name could be had beside it");

    struct stat own {};
    if (::fstat(descriptor_, &own) != 0) {
        const int error = errno;
        drop();
        throw EFileError("create", target, error);
    }
    {
        OwnHolders& holders = own_holders();
        const std::scoped_lock lock(holders.mutex);
        holders.digits.insert(digits_);
    }
    clear_leftovers(folder, kind_of(folder, own));
}

TemporaryHolder::~TemporaryHolder() {
    ::unlink(path_.c_str());
    if (descriptor_ >= 0) ::close(descriptor_);
    OwnHolders& holders = own_holders();
    const std::scoped_lock lock(holders.mutex);
    holders.digits.erase(digits_);
}

void TemporaryHolder::Unlock() {
    // Where the holder cannot say so, it keeps its lock: a clearer in another sandbox would take
    // it for a dead process's.
    const std::string line = std::string(given_up) + '\n';
    if (descriptor_ >= 0 &&
        ::write(descriptor_, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
        ::close(std::exchange(descriptor_, -1));
    }
}

fs::path TemporaryHolder::NewName() const {
    return path_.parent_path() / (std::string(prefix) + digits_ + '-' + random_digits());
}

fs::path TemporaryHolder::NewBackupName() const {
    return path_.parent_path() /
           (std::string(prefix) + digits_ + '-' + backup_mark + random_digits());
}

fs::path TemporaryHolder::NewJournalName() const {
    return path_.parent_path() /
           (std::string(prefix) + digits_ + '-' + journal_mark + random_digits());
}

bool PairJournal::Fits(std::uint64_t second_size) {
    return second_size <= largest_second;
}

PairJournal::PairJournal(const TemporaryHolder& holder, const fs::path& first,
                         const fs::path& first_waiting, const fs::path& second,
                         const fs::path& backup, ByteView second_new)
    : path_(holder.NewJournalName()) {
    std::string text;
    for (const std::string& field :
         {std::string(journal_version), second.filename().string(), backup.filename().string(),
          hex_of({reinterpret_cast<const char*>(second_new.data()), second_new.size()}),
          first.filename().string(), first_waiting.filename().string()}) {
        text += field;
        text += '\0';
    }

    NewFile journal(path_, private_mode);
    if (!journal.Made()) throw EFileError("create", second, journal.Error());
    if (!journal.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}) ||
        !journal.Keep()) {
        throw EFileError("write", second, journal.Error());
    }
    // Its name too must outlast a power cut that the renames outlast.
    flush_folder(path_.parent_path());
}

PairJournal::~PairJournal() {
    ::unlink(path_.c_str());
}

}  // namespace vexlo
