/*
 * Times two pieces of work in alternation and supplies the files they use. Both scratch folder and
 * large file are made on first use and then kept for the whole run, so a benchmark should ask for
 * them before its timing starts.
 */
#include "bench/race.h"

#include <chrono>

#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace vexlo::bench {
namespace {

namespace fs = std::filesystem;

// A steady clock is used because adjustments of the system time cannot make it jump.
double milliseconds_for(const std::function<void()>& work) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

void race(benchmark::State& state, const std::function<void()>& ours, const std::string& peer_name,
          const std::function<void()>& peer) {
    double our_time = 0;
    double peer_time = 0;
    while (state.KeepRunning()) {
        our_time += milliseconds_for(ours);
        peer_time += milliseconds_for(peer);
    }
    // The totals are divided by the number of iterations when reported. The ratio needs no such
    // division: totals of 300 and 400 ms give 0.75 however many turns there were.
    state.counters["ours_ms"] = {our_time, benchmark::Counter::kAvgIterations};
    state.counters[peer_name + "_ms"] = {peer_time, benchmark::Counter::kAvgIterations};
    state.counters["ratio"] = our_time / peer_time;
}

fs::path scratch_path(const std::string& name) {
    static const test::TemporaryFolder folder(
        fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path());
    return folder / name;
}

const fs::path& large_file() {
    static const fs::path path = [] {
        fs::path file = scratch_path("large");
        test::write_file(file, test::seeded_bytes(256 << 20));
        return file;
    }();
    return path;
}

}  // namespace vexlo::bench
