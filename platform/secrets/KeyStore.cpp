#include "platform/secrets/KeyStore.h"

#include <QDir>

#include "crypto/base/FileReplacement.h"
#include "crypto/base/random.h"
#include "platform/conversions.h"

namespace vexlo {
namespace {

using Outcome = Keychain::Outcome;
using Place = KeyName::Place;

constexpr std::size_t key_size = 32;
constexpr auto name_prefix = "sealing-key-";

SecretBytes random_bytes(std::size_t count) {
    SecretBytes bytes(count);
    raise_on_failure(rand_read_dev_random(count, bytes.data()));
    return bytes;
}

KeyName new_name(Place place) {
    return {place, to_byte_array(random_bytes(KeyName::id_size))};
}

/// A key in the keychain has a file too: an empty one, which remembers its id.
QString suffix_of(Place place) {
    return place == Place::keychain ? ".keychain" : ".key";
}

QString entry_of(const KeyName& name) {
    return name_prefix + name.id.toHex();
}

}  // namespace

KeyName KeyStore::Current() {
    if (current_) return *current_;
    Outcome outcome = Outcome::failed;
    current_ = CurrentInKeychain(outcome);
    if (!current_) {
        // What is about to be sealed may be the only copy of a file's key. A locked keychain must
        // not be the reason that it is lost.
        current_ = CurrentInFile();
        if (outcome == Outcome::unanswered && kept_in_file_) {
            kept_in_file_(QString("The system keychain did not answer, so the key that seals your "
                                  "history, options and cloud sign-ins is kept in the file "
                                  "\"%1\", which only you can read. Back it up with them.")
                              .arg(QDir::toNativeSeparators(PathOf(*current_))));
        }
    }
    return *current_;
}

const SecretBytes& KeyStore::Fetch(const KeyName& name) {
    if (keys_.contains(name.id)) return keys_.at(name.id);
    if (name.place == Place::file) {
        LoadFromFile(name);
    } else if (LoadFromKeychain(name) != Outcome::done) {
        fail(
            "This was sealed with a key in the system keychain, which is locked, does not answer "
            "or no longer holds that key. Unlock the keychain and try again.");
    }
    return keys_.at(name.id);
}

std::optional<KeyName> KeyStore::CurrentInKeychain(Outcome& outcome) {
    if (auto name = Newest(Place::keychain)) {
        outcome = keys_.contains(name->id) ? Outcome::done : LoadFromKeychain(*name);
        if (outcome == Outcome::done) return name;
        if (outcome != Outcome::not_found) return std::nullopt;
    }
    KeyName name = new_name(Place::keychain);
    SecretBytes key = random_bytes(key_size);
    outcome = keychain_.Write(entry_of(name), to_byte_array(key).toHex());
    if (outcome != Outcome::done) return std::nullopt;
    keys_.emplace(name.id, std::move(key));
    try {
        WriteFile(name, {});
    } catch (const EFileError&) {
        // Sealed data names its key, so all that follows is that the next run makes another.
    }
    return name;
}

KeyName KeyStore::CurrentInFile() {
    if (const auto name = Newest(Place::file)) {
        try {
            LoadFromFile(*name);
            return *name;
        } catch (const EFileError&) {
            // The file stays as it is, in case it can be mended, and a new key goes beside it.
        }
    }
    KeyName name = new_name(Place::file);
    WriteFile(name, random_bytes(key_size));
    return name;
}

Outcome KeyStore::LoadFromKeychain(const KeyName& name) {
    const auto [outcome, text] = keychain_.Read(entry_of(name));
    if (outcome != Outcome::done) return outcome;
    const QByteArray key = QByteArray::fromHex(text.toLatin1());
    if (key.size() != key_size) return Outcome::not_found;
    keys_.emplace(name.id, SecretBytes(key.begin(), key.end()));
    return Outcome::done;
}

void KeyStore::LoadFromFile(const KeyName& name) {
    TFileStream file(to_path(PathOf(name)));
    SecretBytes key(key_size);
    if (file.Size() != key_size || file.Fill(key) != key_size) {
        throw EFileError("read", file.Path(), "It no longer holds a sealing key");
    }
    keys_.emplace(name.id, std::move(key));
}

bool KeyStore::IsKeyFileName(const QString& name) {
    return name.startsWith(name_prefix) &&
           (name.endsWith(suffix_of(Place::keychain)) || name.endsWith(suffix_of(Place::file)));
}

std::optional<KeyName> KeyStore::Newest(Place place) const {
    const QString pattern = QString(name_prefix) + u'*' + suffix_of(place);
    const QFileInfoList files = QDir(folder_).entryInfoList({pattern}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files) {
        KeyName name{place, QByteArray::fromHex(file.baseName().section(u'-', -1).toLatin1())};
        if (name.id.size() == KeyName::id_size) return name;
    }
    return std::nullopt;
}

QString KeyStore::PathOf(const KeyName& name) const {
    return QDir(folder_).filePath(entry_of(name) + suffix_of(name.place));
}

void KeyStore::WriteFile(const KeyName& name, ByteView content) const {
    QDir().mkpath(folder_);  // If this fails, creating the file says why.
    FileReplacement file(to_path(PathOf(name)), FileReplacement::Permissions::owner_only);
    file.Write(content);
    file.Commit();
}

}  // namespace vexlo
