/*
 * Seals bytes and texts into blobs that name their own key, and opens them again. Sealing writes
 * the current key's name into the header. Opening reads that name back and fetches the same key,
 * so data sealed under an earlier key still opens while that key can be had.
 */
#include "platform/secrets/Vault.h"

#include <QtEndian>

#include "crypto/aes/Gcm.h"
#include "crypto/aes/aes.h"
#include "crypto/base/random.h"
#include "platform/conversions.h"

namespace vexlo {
namespace {

// Sealed data is a header (version, place and id of the key), a nonce, the ciphertext and the tag.
constexpr char version = 1;
constexpr std::size_t header_size = 2 + KeyName::id_size;
constexpr std::size_t nonce_size = 12;
constexpr std::size_t body_start = header_size + nonce_size;

[[noreturn]] void fail_damaged() {
    fail("The sealed data is damaged and cannot be opened.");
}

QByteArray header_of(const KeyName& name) {
    return QByteArray(1, version) + static_cast<char>(name.place) + name.id;
}

KeyName key_name_of(const QByteArray& sealed) {
    // The size is tested first, so that reading bytes 0 and 1 stays in range. An empty plain text
    // gives the least size accepted: 10 + 12 bytes and the tag.
    if (view_of(sealed).size() < body_start + Gcm::tag_size || sealed[0] != version) fail_damaged();
    const auto place = static_cast<KeyName::Place>(sealed[1]);
    // `Fetch` would take any other value for a keychain key.
    if (place != KeyName::Place::keychain && place != KeyName::Place::file) fail_damaged();
    return {place, sealed.mid(2, KeyName::id_size)};
}

Gcm begin_message(ByteView key, ByteView sealed) {
    return {make_aes(key), sealed.subspan(header_size, nonce_size), sealed.first(header_size)};
}

ByteSpan span_of(QByteArray& bytes) {
    return {reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

QByteArray Vault::Seal(const QByteArray& plain) {
    const KeyName name = keys_.Current();
    QByteArray sealed = header_of(name) + QByteArray(nonce_size, 0) + plain;
    const ByteSpan bytes = span_of(sealed);
    // Must run before `begin_message`, which takes the nonce from this buffer. GCM loses its
    // protection if a nonce repeats under one key.
    raise_on_failure(rand_read_dev_urandom(nonce_size, &bytes[header_size]));

    Gcm gcm = begin_message(keys_.Fetch(name), bytes);
    raise_on_failure(gcm.Encrypt(bytes.subspan(body_start)));
    return sealed.append(to_byte_array(gcm.Tag()));
}

QByteArray Vault::Unseal(const QByteArray& sealed) {
    Gcm gcm = begin_message(keys_.Fetch(key_name_of(sealed)), view_of(sealed));
    QByteArray plain = sealed.mid(body_start).chopped(Gcm::tag_size);
    raise_on_failure(gcm.Decrypt(span_of(plain)));
    // Decryption comes before this check, so `plain` must not leave the function until the tag
    // matches.
    if (gcm.Verify(view_of(sealed).last(Gcm::tag_size)) != status::ok) fail_damaged();
    return plain;
}

QByteArray Vault::SealText(const QString& text) {
    // Two bytes for each UTF-16 unit, low byte first on any machine: "A" becomes 41 00.
    QByteArray plain(2 * text.size(), 0);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), plain.data());
    return Seal(plain);
}

QString Vault::UnsealText(const QByteArray& sealed) {
    const QByteArray plain = Unseal(sealed);
    QString text(plain.size() / 2, QChar());
    qFromLittleEndian<char16_t>(plain.constData(), text.size(), text.data());
    return text;
}

}  // namespace vexlo
