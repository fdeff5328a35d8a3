/*
 * Makes a uniquely named folder, lists what is below it, and removes it with its contents at the
 * end.
 */
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <unistd.h>

namespace vexlo::test {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(const fs::path& parent) {
    std::string name = parent / "vexlo-XXXXXX";
    // Replaces the X's within `name` itself.
    if (!::mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), name);
    // Resolves links in the parent's path.
    path_ = fs::canonical(name);
}

TemporaryFolder::~TemporaryFolder() {
    // A destructor must not throw, so a failed removal passes silently.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        names.push_back(entry.path().lexically_relative(path_));
    }
    std::ranges::sort(names);
    return names;
}

}  // namespace vexlo::test
