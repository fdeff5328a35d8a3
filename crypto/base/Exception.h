#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "crypto/base/status.h"

namespace vexlo {

/// Any failure that is reported to the user. The message is a sentence in UTF-8.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The failure of a low-level routine, or of decoding a text.
class EZeduduVere : public Exception {
public:
    explicit EZeduduVere(crypto_status code) : Exception(crypto_error_text(code)), FCode(code) {}
    explicit EZeduduVere(const std::string& message) : Exception(message) {}

    [[nodiscard]] crypto_status Code() const noexcept { return FCode; }

private:
    crypto_status FCode = status::ok;
};

/// A file that cannot be opened, read or written: `Cannot open file "notes". Permission denied`.
class EFileError : public Exception {
public:
    EFileError(std::string_view action, const std::filesystem::path& path, std::string_view reason);
    /// Takes the reason from an `errno` value.
    EFileError(std::string_view action, const std::filesystem::path& path, int error);
};

inline void raise_on_failure(crypto_status code) {
    if (code != status::ok) throw EZeduduVere(code);
}

}  // namespace vexlo
