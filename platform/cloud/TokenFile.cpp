/*
 * Writes each token as a line of prefix and Base64 around what the vault sealed, and reads it back
 * the same way. `Save` and `Load` both go by `entries`, so a token added there is both kept and
 * restored.
 */
#include "platform/cloud/TokenFile.h"

#include <QFile>

#include "crypto/files/FileReplacement.h"
#include "platform/conversions.h"
#include "platform/secrets/Vault.h"

namespace vexlo {
namespace {

constexpr std::pair<const char*, QString Tokens::*> entries[] = {
    {"AccessToken=", &Tokens::access},
    {"RefreshToken=", &Tokens::refresh},
};

}  // namespace

// `own_` is made from `path_`, since `path` has been moved from by then; `path_` must stay
// declared before it.
TokenFile::TokenFile(QString path, Vault& vault)
    : path_(std::move(path)),
      own_(to_path(path_).parent_path(), {to_path(path_).filename().string()},
           "is one of Vexlo's own files, which keep its cloud sign-ins. Nothing was written, and "
           "the file is as it was."),
      vault_(vault) {}

Tokens TokenFile::Load() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};

    Tokens tokens;
    try {
        for (const QByteArray& line : file.readAll().split('\n')) {
            for (const auto& [prefix, token] : entries) {
                if (!line.startsWith(prefix)) continue;
                tokens.*token = vault_.Unseal(QByteArray::fromBase64(line.mid(qstrlen(prefix))));
            }
        }
    } catch (const Exception&) {
        // One token that fails drops both, even one already unsealed.
        return {};
    }
    return tokens;
}

void TokenFile::Save(const Tokens& tokens) const {
    QByteArray text = "[TOKENS]\n";
    for (const auto& [prefix, token] : entries) {
        // An empty token gets no line, so the vault is not asked to seal it and `Load` leaves it
        // empty.
        if ((tokens.*token).isEmpty()) continue;
        text += prefix + vault_.Seal((tokens.*token).toUtf8()).toBase64() + '\n';
    }
    FileReplacement file(to_path(path_), FileReplacement::Permissions::owner_only, &own_);
    file.Write(view_of(text));
    file.Commit();
}

}  // namespace vexlo
