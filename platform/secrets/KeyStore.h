#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>

#include "crypto/base/wipe.h"
#include "crypto/files/OwnFiles.h"
#include "platform/secrets/Keychain.h"

namespace vexlo {

/// Says which key, and where it is kept.
struct KeyName {
    /// The values are written into sealed data.
    enum class Place : char { keychain = 'K', file = 'F' };
    static constexpr qsizetype id_size = 8;

    Place place;
    QByteArray id;
};

/// Keeps the user's sealing key. Every key is stored under a random name of its own, and nothing
/// is ever stored under a name twice. So no key can be replaced: not by a second instance, and not
/// when a locked keychain seems empty. Failures raise `Exception`.
class KeyStore {
public:
    /// Given a sentence for the user.
    using Notice = std::function<void(const QString&)>;

    /// `kept_in_file` is told where a key went that no keychain took: once, when it is made,
    /// whether there is no keychain, it refused, or it did not answer in time. Claims the names of
    /// keys and markers in `config_folder` for as long as it lives.
    KeyStore(QString config_folder, Keychain keychain, Notice kept_in_file = {});

    /// The key to seal with, made if there is none: in the keychain, or else in a file.
    [[nodiscard]] KeyName Current();

    /// The 32 bytes of a key. Asks only once for a key that it gets, and again for one that it
    /// did not.
    [[nodiscard]] const SecretBytes& Fetch(const KeyName& name);

private:
    [[nodiscard]] std::optional<KeyName> CurrentInKeychain(Keychain::Outcome& outcome);
    /// Sets `made` when the key is new.
    [[nodiscard]] KeyName CurrentInFile(bool& made);
    [[nodiscard]] Keychain::Outcome LoadFromKeychain(const KeyName& name);
    void LoadFromFile(const KeyName& name);
    /// Takes out the entries whose writes were given up on, the first time that the keychain
    /// answers.
    void ForgetAbandoned();

    [[nodiscard]] std::optional<KeyName> Newest(KeyName::Place place) const;
    [[nodiscard]] QString PathOf(const KeyName& name) const;
    void WriteFile(const QString& path, ByteView content) const;
    /// An empty file, if it can be written.
    void WriteMarker(const QString& path) const;

    QString folder_;
    OwnFiles own_;
    Keychain keychain_;
    Notice kept_in_file_;
    std::optional<KeyName> current_;
    std::map<QByteArray, SecretBytes> keys_;  ///< By id.
    bool forgot_abandoned_ = false;
};

}  // namespace vexlo
