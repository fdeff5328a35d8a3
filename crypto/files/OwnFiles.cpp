#include "crypto/files/OwnFiles.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "crypto/base/Exception.h"
#include "crypto/files/disk.h"

namespace vexlo {

namespace fs = std::filesystem;

namespace {

struct Identity {
    dev_t device;
    ino_t inode;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> identity_of(const fs::path& path, bool follow = true) {
    struct stat followed {};
    const auto info =
        follow ? (::stat(path.c_str(), &followed) == 0 ? std::optional<struct stat>(followed)
                                                       : std::nullopt)
               : inspect(path);
    if (!info) return std::nullopt;
    return Identity{info->st_dev, info->st_ino};
}

/// The claims in force. Owners come and go with the windows that hold them.
struct Registry {
    std::mutex mutex;
    std::vector<const OwnFiles::Claim*> claims;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

struct OwnFiles::Claim {
    Claim(fs::path folder_, std::vector<std::string> patterns_, std::string refusal_)
        : folder(std::move(folder_)),
          patterns(std::move(patterns_)),
          refusal(std::move(refusal_)) {}
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    ~Claim() {
        Registry& all = registry();
        const std::scoped_lock lock(all.mutex);
        std::erase(all.claims, this);
    }

    fs::path folder;
    std::vector<std::string> patterns;
    std::string refusal;
};

namespace {

/// `name` with the case of every ASCII letter turned.
std::string case_turned(std::string_view name) {
    std::string turned(name);
    for (char& c : turned) {
        if ('a' <= c && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if ('A' <= c && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return turned;
}

/// Whether the folder takes "Abc" and "ABC" for one name: asked of an entry with a letter in it,
/// whose name with every letter's case turned finds a file that the folder does not list. (FUSE's
/// exFAT gives each spelling an inode of its own.) A folder with no such entry is taken to ignore
/// case, which refuses a little more than it must.
bool ignores_case(const fs::path& folder) {
#ifdef _PC_CASE_SENSITIVE
    const long answer = ::pathconf(folder.c_str(), _PC_CASE_SENSITIVE);
    if (answer == 0 || answer == 1) return answer == 0;
#endif
    std::set<std::string, std::less<>> names;
    for_each_name(folder, [&](std::string_view name) { return names.emplace(name).second; });
    for (const std::string& name : names) {
        const std::string turned = case_turned(name);
        if (turned == name) continue;
        return !names.contains(turned) && identity_of(folder / turned, false).has_value();
    }
    return true;
}

/// The same folder, by its identity; or, on a file system that gives one folder several inodes,
/// by its path as a folder that ignores case compares it.
bool same_folder(const fs::path& a, const fs::path& b) {
    struct stat one {
    }, other{};
    if (::stat(a.c_str(), &one) != 0 || ::stat(b.c_str(), &other) != 0) return false;
    if (one.st_dev != other.st_dev) return false;
    if (one.st_ino == other.st_ino) return true;
    std::error_code unknown;
    const fs::path real_a = fs::canonical(a, unknown);
    const fs::path real_b = fs::canonical(b, unknown);
    return !unknown && case_folded(real_a.native()) == case_folded(real_b.native()) &&
           ignores_case(real_a.parent_path());
}

bool claims_name(const OwnFiles::Claim& claim, std::string_view name, bool fold) {
    return std::ranges::any_of(claim.patterns, [&](const std::string& pattern) {
        return OwnFiles::Matches(name, pattern, fold);
    });
}

/// Whether `target` is a file that `claim` holds, under another name: a hard link, or an alias
/// that the folder's file system gives it (a short name, say).
bool is_one_of(const OwnFiles::Claim& claim, Identity target) {
    bool found = false;
    bool needs_listing = false;
    for (const std::string& pattern : claim.patterns) {
        if (pattern.find('*') != std::string::npos) {
            needs_listing = true;
        } else {
            found = found || identity_of(claim.folder / pattern) == target;
        }
    }
    if (found || !needs_listing) return found;
    for_each_name(claim.folder, [&](std::string_view name) {
        found = claims_name(claim, name, false) && identity_of(claim.folder / name) == target;
        return !found;
    });
    return found;
}

/// Whether `a` and `b` are regular files with the same bytes.
bool same_content(const fs::path& a, const fs::path& b) {
    struct stat info_a {
    }, info_b{};
    const int one = open_regular(a, &info_a);
    const int other = open_regular(b, &info_b);
    const bool same = one >= 0 && other >= 0 && info_a.st_size == info_b.st_size &&
                      same_bytes(one, other, static_cast<std::uint64_t>(info_a.st_size));
    for (const int descriptor : {one, other}) {
        if (descriptor >= 0) ::close(descriptor);
    }
    return same;
}

/// Whether `folder` shows the claim's folder a second time with other devices and inodes, as a
/// FUSE view does (bindfs): a file that the claim holds stands there too, under its name, with
/// the same size, time and bytes. Only an exact copy of the folder, times and all, is taken for
/// it besides, which refuses a little more than it must.
bool shows_again(const OwnFiles::Claim& claim, const fs::path& folder) {
    bool found = false;
    std::ignore = for_each_name(claim.folder, [&](std::string_view name) {
        if (!claims_name(claim, name, false)) return true;
        const auto theirs = inspect(claim.folder / name);
        const auto shown = inspect(folder / name);
        found = theirs && shown && theirs->st_size == shown->st_size &&
                same_time(*theirs, *shown) && same_content(claim.folder / name, folder / name);
        return !found;
    });
    return found;
}

}  // namespace

namespace {

std::string refusal_of(const fs::path& target, const std::string& refusal) {
    std::string sentence = "\"";
    sentence.append(target.string()).append("\" ").append(refusal);
    return sentence;
}

}  // namespace

EOwnFile::EOwnFile(const fs::path& target, const std::string& refusal)
    : Exception(refusal_of(target, refusal)), path_(target) {}

namespace {

[[noreturn]] void refuse(const fs::path& target, const OwnFiles::Claim& claim) {
    throw EOwnFile(target, claim.refusal);
}

}  // namespace

OwnFiles::OwnFiles(fs::path folder, std::vector<std::string> patterns, std::string refusal)
    : claim_(std::make_shared<Claim>(std::move(folder), std::move(patterns), std::move(refusal))) {
    if (claim_->folder.empty()) claim_->folder = ".";
    std::error_code unknown;  // Then it stays as given, and is found by its identity all the same.
    if (fs::path absolute = fs::absolute(claim_->folder, unknown); !unknown) {
        claim_->folder = std::move(absolute);
    }
    Registry& all = registry();
    const std::scoped_lock lock(all.mutex);
    all.claims.push_back(claim_.get());
}

void OwnFiles::Refuse(const fs::path& target, const OwnFiles* writer) {
    // A link is no way in either, though a write would refuse it for what it is.
    std::error_code unresolved;
    if (fs::is_symlink(target, unresolved)) {
        const fs::path resolved = fs::weakly_canonical(target, unresolved);
        if (!unresolved && resolved != target) Refuse(resolved, writer);
    }

    // "folder/name/" makes the folder "folder/name".
    const fs::path subject = target.has_filename() ? target : target.parent_path();
    const fs::path name = subject.filename();
    if (name.empty() || name == "." || name == "..") return;
    const fs::path folder = subject.has_parent_path() ? subject.parent_path() : ".";
    if (!identity_of(folder)) return;
    struct stat existing {};
    if (const auto found = inspect(subject)) existing = *found;
    const bool exists = S_ISREG(existing.st_mode);

    // The names first, which costs nothing: most writes end there.
    const auto holds = [&](const Claim& claim) {
        return claims_name(claim, name.native(), true) &&
               (same_folder(claim.folder, folder) || shows_again(claim, folder)) &&
               (claims_name(claim, name.native(), false) || ignores_case(claim.folder));
    };
    // A file that exists may be one of them under a name of its own: another hard link anywhere,
    // or an alias in their folder.
    const auto is_theirs = [&](const Claim& claim) {
        return exists && (existing.st_nlink > 1 || same_folder(claim.folder, folder)) &&
               is_one_of(claim, {existing.st_dev, existing.st_ino});
    };
    // An owner writes its own files, which a second instance of it claims as well.
    if (writer && holds(*writer->claim_)) return;

    Registry& all = registry();
    const std::scoped_lock lock(all.mutex);
    for (const Claim* claim : all.claims) {
        if (holds(*claim) || is_theirs(*claim)) refuse(target, *claim);
    }
}

bool OwnFiles::Matches(std::string_view name, std::string_view pattern, bool fold) {
    const std::string folded_name = fold ? case_folded(name) : std::string(name);
    const std::string folded_pattern = fold ? case_folded(pattern) : std::string(pattern);
    const std::string_view text = folded_name;
    const std::string_view shape = folded_pattern;

    // The usual backtracking over the last "*": linear for patterns with one.
    std::size_t t = 0, p = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < shape.size() && shape[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < shape.size() && shape[p] == text[t]) {
            ++p, ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < shape.size() && shape[p] == '*') ++p;
    return p == shape.size();
}

}  // namespace vexlo
