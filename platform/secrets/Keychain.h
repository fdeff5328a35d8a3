#pragma once

#include <QString>
#include <chrono>
#include <functional>

namespace vexlo {

/// This program's entries in the system keychain.
///
/// The keychain may first ask the user for a password, so each call waits for up to `patience`.
/// Meanwhile windows are painted and timers and sockets served, but user input is held back, and
/// a wait of more than a moment is told to `waiting`.
class Keychain {
public:
    /// A locked keychain cannot be told from one that lacks the entry: both may say `not_found`.
    /// `unanswered`: no answer within the patience, or a failure after more than a moment.
    enum class Outcome { done, not_found, failed, unanswered };

    struct Answer {
        Outcome outcome;
        QString text;
    };

    /// Given a status while an answer is awaited, and an empty text once the wait is over.
    using WaitNotice = std::function<void(const QString&)>;

    explicit Keychain(std::chrono::milliseconds patience, WaitNotice waiting = {})
        : patience_(patience), waiting_(std::move(waiting)) {}

    [[nodiscard]] Answer Read(const QString& name) const;
    /// `done` when the entry was written and could then be read back. Otherwise no entry is left:
    /// not even when the keychain takes it after the wait is over.
    [[nodiscard]] Outcome Write(const QString& name, const QString& text) const;
    /// Takes the entry out without waiting, and runs `gone` once the keychain has said that it no
    /// longer holds it. A locked keychain may say so too: ask it of one that has just answered.
    void Forget(const QString& name, std::function<void()> gone) const;

private:
    std::chrono::milliseconds patience_;
    WaitNotice waiting_;
};

}  // namespace vexlo
