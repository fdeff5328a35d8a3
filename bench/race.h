#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

namespace vexlo::bench {

/// The body of every benchmark: runs our code and a peer's on the same work, turn about, so that
/// both meet the same machine. Reports `ours_ms`, `<peer>_ms` and their `ratio`; below 1 we lead.
void race(benchmark::State& state, const std::function<void()>& ours, const std::string& peer_name,
          const std::function<void()>& peer);

/// A path in memory-backed storage, where the system has it. The folder goes with the program.
std::filesystem::path scratch_path(const std::string& name);

/// A file of 256 MB of noise in the same folder.
const std::filesystem::path& large_file();

}  // namespace vexlo::bench
