/*
 * Reads a key file up to a fixed limit and uses its byte-order mark to bring the text to one byte
 * a character.
 */
#include "rsa/pem/pem_file.h"

#include <algorithm>

#include "crypto/files/FileStream.h"

namespace vexlo::pem {
namespace {

constexpr std::uint64_t longest_file = 16 << 20;

bool starts_with(ByteView bytes, std::initializer_list<std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

/// `low` is the place of the low byte in each unit. PEM gives no meaning to other characters.
SecretBytes ascii_of_utf16(ByteView units, std::size_t low) {
    // Halving the size drops an odd last byte.
    SecretBytes ascii(units.size() / 2);
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        // With `low` 0 the bytes 41 00 give 'A'; with `low` 1 it is 00 41. A unit with a high byte
        // other than 0 becomes '?'.
        ascii[i] = units[2 * i + 1 - low] == 0 ? units[2 * i + low] : '?';
    }
    return ascii;
}

}  // namespace

SecretBytes read_file(const std::filesystem::path& path) {
    TFileStream file(path);
    SecretBytes bytes(std::min(file.Size(), longest_file));
    // Cuts the buffer to what was really read.
    bytes.resize(file.Fill(bytes));

    if (starts_with(bytes, {0xFF, 0xFE})) return ascii_of_utf16(ByteView(bytes).subspan(2), 0);
    if (starts_with(bytes, {0xFE, 0xFF})) return ascii_of_utf16(ByteView(bytes).subspan(2), 1);
    if (starts_with(bytes, {0xEF, 0xBB, 0xBF})) bytes.erase(bytes.begin(), bytes.begin() + 3);
    return bytes;
}

}  // namespace vexlo::pem
