/*
 * Helpers that turn text, seeds and files into bytes and back, and that reduce a raised exception
 * to a value a test can compare. File errors surface as stream exceptions instead of short data.
 * One helper forks a child that dies in the middle of a file replacement, so the parent can
 * examine what stays on disk.
 */
#include "tests/support/data.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "crypto/base/Exception.h"
#include "crypto/files/FileReplacement.h"

namespace vexlo::test {

Bytes from_hex(std::string_view hex) {
    std::string digits(hex);
    std::erase(digits, ' ');
    Bytes bytes;
    // Blanks are gone by now, so pairs may span them: "4 a0F" gives 74 and 15.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string to_hex(ByteView bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : bytes) hex += {digits[byte >> 4], digits[byte & 15]};
    return hex;
}

Bytes bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

Bytes seeded_bytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(count);
    // Keeps the low eight bits of each output; without a distribution, the bytes don't depend on
    // the standard library in use.
    std::ranges::generate(bytes, [&] { return static_cast<std::uint8_t>(generator()); });
    return bytes;
}

Bytes read_file(const std::filesystem::path& path) {
    Bytes bytes(std::filesystem::file_size(path));
    std::ifstream file(path, std::ios::binary);
    // Throws at once if the open failed, and later if the read comes up short.
    file.exceptions(std::ios::failbit);
    file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
    return bytes;
}

void write_file(const std::filesystem::path& path, ByteView bytes) {
    std::ofstream file(path, std::ios::binary);
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes)).flush();
}

void leave_a_killed_write(const std::filesystem::path& target, ByteView bytes) {
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("No fork");
    if (child == 0) {
        try {
            FileReplacement file(target);
            file.Write(bytes);
            file.Flush();
            // SIGKILL can't be caught and runs no destructors, so `file` gets no chance to clean
            // up.
            std::raise(SIGKILL);
        } catch (...) {
        }
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that caught an exception exits with 2, which is no signal, and so ends up here.
    if (!WIFSIGNALED(status)) throw std::runtime_error("The killed write failed");
}

std::string raised_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no exception";
}

crypto_status raised_code(const std::function<void()>& action) {
    try {
        action();
    } catch (const EZeduduVere& error) {
        // Exceptions of other types pass through to the caller.
        return error.Code();
    }
    return status::ok;
}

}  // namespace vexlo::test
