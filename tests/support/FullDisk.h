#pragma once

#include <csignal>

#include <sys/resource.h>

namespace vexlo::test {

/// While it lives, no file of this process grows beyond `room` bytes: the write fails instead.
class FullDisk {
public:
    explicit FullDisk(rlim_t room) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit limit{room, previous_.rlim_max};
        std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    ~FullDisk() { ::setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_{};
};

}  // namespace vexlo::test
