#pragma once

#include <QString>
#include <chrono>

namespace vexlo {

/// This program's entries in the system keychain.
///
/// The keychain may first ask the user for a password, so each call waits for up to `patience`.
/// Meanwhile windows are painted and timers and sockets served, but user input is held back.
class Keychain {
public:
    /// A locked keychain cannot be told from one that lacks the entry: both may say `not_found`.
    enum class Outcome { done, not_found, failed };

    struct Answer {
        Outcome outcome;
        QString text;
    };

    explicit Keychain(std::chrono::milliseconds patience) : patience_(patience) {}

    [[nodiscard]] Answer Read(const QString& name) const;
    /// Whether the entry was written and could then be read back.
    [[nodiscard]] bool Write(const QString& name, const QString& text) const;

private:
    std::chrono::milliseconds patience_;
};

}  // namespace vexlo
