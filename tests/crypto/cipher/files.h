/*
 * Overloads one pair of names on the component type, so a test template can handle files without
 * knowing which cipher it holds. GCM alone needs a second file, for its tag, and both directions
 * derive that file's path from the ciphertext's.
 */
#pragma once

#include "crypto/aes/AESObj.h"
#include "crypto/speck_salsa/SPECKObj.h"
#include "crypto/speck_salsa/SalsaObj.h"

/// The file methods of all four components under one pair of names.
namespace vexlo::test {

using Path = std::filesystem::path;

// Appends after any extension, so "a.bin" gives "a.bin.tag"; the by-value parameter keeps the
// caller's path unchanged.
inline Path tag_of(Path file) {
    return file += ".tag";
}

inline void encrypt_file(TBlockCipherComponent& cipher, const Path& from, const Path& to) {
    cipher.EncryptFileW(from, to);
}

inline void decrypt_file(TBlockCipherComponent& cipher, const Path& from, const Path& to) {
    cipher.DecryptFileW(from, to);
}

inline void encrypt_file(TSalsaEncryption& cipher, const Path& from, const Path& to) {
    cipher.EncryptFile(from, to);
}

inline void decrypt_file(TSalsaEncryption& cipher, const Path& from, const Path& to) {
    cipher.DecryptFile(from, to);
}

inline void encrypt_file(TAESGCM& cipher, const Path& from, const Path& to) {
    cipher.EncryptAndGenerateFromFile(from, to, tag_of(to));
}

// A wrong tag comes back as a status, which is raised here so that a caller cannot overlook it.
inline void decrypt_file(TAESGCM& cipher, const Path& from, const Path& to) {
    raise_on_failure(cipher.DecryptAndVerifyFromFile(from, to, tag_of(from)));
}

}  // namespace vexlo::test
