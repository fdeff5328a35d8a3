#pragma once

#include "platform/secrets/KeyStore.h"

namespace vexlo {

/// Seals secrets at rest with AES-GCM under the user's own key (docs/tables.md). The key is fetched
/// when first needed, which may mean waiting for the keychain: see `Keychain` for what runs
/// meanwhile. For the main thread only. Failures raise `Exception`.
class Vault {
public:
    /// What the vault has to tell the user. Either may be left empty.
    struct Messages {
        /// A status while the keychain is awaited, and an empty text once the wait is over.
        Keychain::WaitNotice waiting;
        /// Once for each key, where the sealing key went when no keychain took it.
        KeyStore::Notice kept_in_file;
    };

    /// Does no work. `patience` is how long one answer of the keychain is waited for.
    explicit Vault(QString config_folder, Messages messages = {},
                   std::chrono::milliseconds patience = std::chrono::minutes(1))
        : keys_(std::move(config_folder), Keychain(patience, std::move(messages.waiting)),
                std::move(messages.kept_in_file)) {}

    /// Works without a keychain too, under a key in an owner-only file in the configuration folder.
    [[nodiscard]] QByteArray Seal(const QByteArray& plain);
    /// Fails when `sealed` was changed, or while its key cannot be had.
    [[nodiscard]] QByteArray Unseal(const QByteArray& sealed);

    /// The same for a text, which comes back unit for unit even if it is not well-formed.
    [[nodiscard]] QByteArray SealText(const QString& text);
    [[nodiscard]] QString UnsealText(const QByteArray& sealed);

private:
    KeyStore keys_;
};

}  // namespace vexlo
