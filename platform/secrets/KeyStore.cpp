#include "platform/secrets/KeyStore.h"

#include <QDir>
#include <QFile>
#include <utility>

#include "crypto/base/random.h"
#include "crypto/files/FileReplacement.h"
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

/// An empty file of this suffix names a keychain entry that may have been taken after the wait for
/// it was over, which is to be taken out again.
constexpr auto abandoned_suffix = ".abandoned";

QString entry_of(const KeyName& name) {
    return name_prefix + name.id.toHex();
}

/// The id in the name of one of the key files, if it is well-formed.
std::optional<QByteArray> id_of(const QFileInfo& file) {
    QByteArray id = QByteArray::fromHex(file.baseName().section(u'-', -1).toLatin1());
    if (id.size() != KeyName::id_size) return std::nullopt;
    return id;
}

}  // namespace

KeyStore::KeyStore(QString config_folder, Keychain keychain, Notice kept_in_file)
    : folder_(std::move(config_folder)),
      // A stray file under one of these names would be taken for a key, or make one be forgotten.
      own_(to_path(folder_),
           {std::string(name_prefix) + "*.key", std::string(name_prefix) + "*.keychain",
            std::string(name_prefix) + "*" + abandoned_suffix},
           "is one of Vexlo's own files, which keep the key that seals its stored keys. Nothing "
           "was written, and the file is as it was."),
      keychain_(std::move(keychain)),
      kept_in_file_(std::move(kept_in_file)) {}

KeyName KeyStore::Current() {
    if (current_) return *current_;
    Outcome outcome = Outcome::failed;
    current_ = CurrentInKeychain(outcome);
    if (!current_) {
        // What is about to be sealed may be the only copy of a file's key. A locked keychain must
        // not be the reason that it is lost.
        bool made = false;
        current_ = CurrentInFile(made);
        if (made && kept_in_file_) {
            const QString where =
                QString("in the file \"%1\", which only you can read. Back it up with them.")
                    .arg(QDir::toNativeSeparators(PathOf(*current_)));
            kept_in_file_(outcome == Outcome::unanswered
                              ? "The system keychain did not answer, so the key that seals your "
                                "history, options and cloud sign-ins is kept " +
                                    where
                              : "No system keychain took the key that seals your history, "
                                "options and cloud sign-ins, so it is kept " +
                                    where);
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
    if (outcome == Outcome::unanswered) {
        // The keychain takes the entry out if it answers while we run. It may answer later, when
        // the session bus has given up on it or after we are gone.
        WriteMarker(QDir(folder_).filePath(entry_of(name) + abandoned_suffix));
    }
    if (outcome != Outcome::done) return std::nullopt;
    keys_.emplace(name.id, std::move(key));
    // Sealed data names its key, so without the marker all that follows is that the next run
    // makes another.
    WriteMarker(PathOf(name));
    ForgetAbandoned();
    return name;
}

KeyName KeyStore::CurrentInFile(bool& made) {
    if (const auto name = Newest(Place::file)) {
        try {
            LoadFromFile(*name);
            return *name;
        } catch (const EFileError&) {
            // The file stays as it is, in case it can be mended, and a new key goes beside it.
        }
    }
    KeyName name = new_name(Place::file);
    WriteFile(PathOf(name), random_bytes(key_size));
    made = true;
    return name;
}

Outcome KeyStore::LoadFromKeychain(const KeyName& name) {
    const auto [outcome, text] = keychain_.Read(entry_of(name));
    if (outcome != Outcome::done) return outcome;
    const QByteArray key = QByteArray::fromHex(text.toLatin1());
    if (key.size() != key_size) return Outcome::not_found;
    keys_.emplace(name.id, SecretBytes(key.begin(), key.end()));
    ForgetAbandoned();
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

void KeyStore::ForgetAbandoned() {
    if (std::exchange(forgot_abandoned_, true)) return;
    const QString pattern = QString(name_prefix) + u'*' + abandoned_suffix;
    for (const QFileInfo& file : QDir(folder_).entryInfoList({pattern}, QDir::Files)) {
        const std::optional<QByteArray> id = id_of(file);
        if (!id || keys_.contains(*id)) continue;
        keychain_.Forget(entry_of({Place::keychain, *id}),
                         [path = file.filePath()] { QFile::remove(path); });
    }
}

std::optional<KeyName> KeyStore::Newest(Place place) const {
    const QString pattern = QString(name_prefix) + u'*' + suffix_of(place);
    const QFileInfoList files = QDir(folder_).entryInfoList({pattern}, QDir::Files, QDir::Time);
    for (const QFileInfo& file : files) {
        if (auto id = id_of(file)) return KeyName{place, std::move(*id)};
    }
    return std::nullopt;
}

QString KeyStore::PathOf(const KeyName& name) const {
    return QDir(folder_).filePath(entry_of(name) + suffix_of(name.place));
}

void KeyStore::WriteFile(const QString& path, ByteView content) const {
    QDir().mkpath(folder_);  // If this fails, creating the file says why.
    FileReplacement file(to_path(path), FileReplacement::Permissions::owner_only, &own_);
    file.Write(content);
    file.Commit();
}

void KeyStore::WriteMarker(const QString& path) const {
    try {
        WriteFile(path, {});
    } catch (const EFileError&) {
        // A folder that cannot be written stops nothing. Without its marker, a key is made anew in
        // the next run, and an abandoned entry may stay.
    }
}

}  // namespace vexlo
