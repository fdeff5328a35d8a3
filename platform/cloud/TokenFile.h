#pragma once

#include <QString>

#include "crypto/files/OwnFiles.h"

namespace vexlo {

class Vault;

struct Tokens {
    QString access;
    QString refresh;
};

/// Keeps one service's tokens between runs: sealed, in an INI file that only its owner can read.
class TokenFile {
public:
    /// `vault` must outlive the file. It is not opened until there is a token to seal or unseal.
    /// Claims the file's name for as long as it lives.
    TokenFile(QString path, Vault& vault);

    /// A token that is missing or cannot be unsealed is empty: a new sign-in replaces it.
    [[nodiscard]] Tokens Load() const;
    void Save(const Tokens& tokens) const;

private:
    QString path_;
    OwnFiles own_;
    Vault& vault_;
};

}  // namespace vexlo
