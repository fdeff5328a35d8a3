// Loaded by LD_PRELOAD into a program that is to die inside a write, as after a power cut:
//
//   VEXLO_KILL_AT_RENAME=before:3   dies just before its third rename into place,
//   VEXLO_KILL_AT_RENAME=after:3    just after it.
//
// A rename into place is one whose target is not one of the program's hidden temporary names.
// Before it dies, it makes the file that VEXLO_KILL_MARK names, so that a test can tell this death
// from a crash.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct Plan {
    bool before = false;
    long at = 0;  ///< Never while it is not positive.
};

Plan read_plan() {
    Plan plan;
    const char* text = std::getenv("VEXLO_KILL_AT_RENAME");
    if (!text) return plan;
    plan.before = std::strncmp(text, "before:", 7) == 0;
    const char* number = std::strchr(text, ':');
    plan.at = number ? std::strtol(number + 1, nullptr, 10) : 0;
    return plan;
}

const Plan plan = read_plan();
long renames = 0;

bool into_place(const char* to) {
    const char* slash = std::strrchr(to, '/');
    return std::strncmp(slash ? slash + 1 : to, ".vexlo-", 7) != 0;
}

[[noreturn]] void die() {
    if (const char* mark = std::getenv("VEXLO_KILL_MARK")) {
        ::close(::open(mark, O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    }
    std::raise(SIGKILL);
    std::abort();
}

/// Runs one rename, and dies where the plan says.
template <class Rename>
int counted(const char* to, Rename rename) {
    const bool counts = plan.at > 0 && into_place(to);
    if (counts && ++renames == plan.at && plan.before) die();
    const int result = rename();
    const int error = errno;
    if (counts && result == 0 && renames == plan.at) die();
    errno = error;
    return result;
}

template <class Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) noexcept {
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    return counted(to, [&] { return next(from, to); });
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) noexcept {
    static const auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    return counted(to, [&] { return next(from_folder, from, to_folder, to); });
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to,
              unsigned int flags) noexcept {
    static const auto next =
        real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return counted(to, [&] { return next(from_folder, from, to_folder, to, flags); });
}

}  // extern "C"
