#pragma once

#include <filesystem>
#include <span>

#include "crypto/base/CryptBase.h"

namespace vexlo {

class FileReplacement;

/// Given the path of a file that a decryption would replace with other bytes; false keeps it.
using TReplaceEvent = std::function<bool(const std::filesystem::path& target)>;

/// Given the files of a file encryption, whole, before the first of them takes its target's
/// place: the result, then the tag of a cipher that keeps one apart. Their positions may be moved.
/// Raising stops the encryption, with every target as it was.
using TWrittenEvent = std::function<void(std::span<TStream* const> files)>;

/// What all ciphers share: the key, the form of their texts, and these rules.
///
/// - An operation raises `Exception` unless a key of the current key length is set.
/// - A stream is read or written from its position on. After a failure a destination stream may
///   hold part of the result.
/// - A destination file is replaced only by a complete result; after a failure it is as it was.
///   A file decryption asks `OnReplace` first when that file holds other bytes than the result;
///   a file encryption tells `OnWritten` first.
/// - Source and destination must be different streams, or different files by any name.
///
/// docs/encrypted-files.md gives the layouts.
class TCipherComponent : public TStreamComponent {
public:
    [[nodiscard]] TextView key() const { return FKey.view(); }
    /// One character for each byte. An empty text is ignored; one of the wrong length raises
    /// `Exception`, and the old key stays.
    void SetKey(TextView key);

    /// The encoding of encrypted texts. It has no bearing on streams and files.
    [[nodiscard]] TConvertType outputFormat() const { return FOutputFormat; }
    void SetOutputFormat(TConvertType format) { FOutputFormat = format; }

    /// How plain texts become bytes and back, by the rules of text.h.
    [[nodiscard]] TUnicode Unicode() const { return FUnicode; }
    void SetUnicode(TUnicode uni) { FUnicode = uni; }

    /// Asked before a file decryption replaces a file that holds other bytes than its result: a
    /// wrong key gives bytes that are no use, and the file may be the user's original. When it
    /// answers false, the file is kept and nothing is written. Unset, every file is replaced.
    [[nodiscard]] const TReplaceEvent& OnReplace() const { return FOnReplace; }
    void SetOnReplace(TReplaceEvent handler) { FOnReplace = std::move(handler); }

    /// Told what a file encryption has written just before it is put in place, so that whatever
    /// opens it can be kept first: a crash may come between any two steps. Unset, nobody is told.
    [[nodiscard]] const TWrittenEvent& OnWritten() const { return FOnWritten; }
    void SetOnWritten(TWrittenEvent handler) { FOnWritten = std::move(handler); }

protected:
    using Path = std::filesystem::path;
    using StreamOperation = std::function<void(TStream& source, TStream& destination)>;

    static constexpr std::size_t chunk_size = 160'000;

    /// In bytes. Raises `Exception` when the settings name no cipher.
    [[nodiscard]] virtual std::size_t KeySize() const = 0;
    /// Exactly `KeySize` bytes.
    [[nodiscard]] SecretBytes KeyBytes() const;

    /// A copy of a text of one character for each byte. One that has no byte raises `EZeduduVere`
    /// here, in the setter, rather than in some later operation.
    [[nodiscard]] static SecretText ByteText(TextView text);

    /// Run `operation` from bytes to bytes, and from a file to a file.
    [[nodiscard]] static SecretBytes OnBytes(ByteView source, const StreamOperation& operation);
    enum class Direction { encrypt, decrypt };
    void OnFiles(const Path& source, const Path& destination, const StreamOperation& operation,
                 Direction direction) const;
    /// Whether the decryption in `draft` may take its target's place, by `OnReplace`.
    [[nodiscard]] bool MayReplace(FileReplacement& draft) const;
    /// Tells `OnWritten` of the files of an encryption.
    void Written(std::initializer_list<TStream*> files) const;

    static void RequireDistinct(const Path& a, const Path& b);
    static void RequireDistinct(const TStream& a, const TStream& b);
    /// Raises `code` at once, rather than hours later, when more than `limit` bytes are left.
    static void RequireAtMost(std::uint64_t limit, const TStream& source, crypto_status code);
    /// Raises "<what> incorrect, must be <required>".
    static void RequireLength(std::string_view what, std::size_t length, std::size_t required);

    /// Draws an IV or nonce, and writes it in front of the ciphertext.
    [[nodiscard]] static SecretBytes WriteRandomIV(std::size_t size, TStream& destination);
    /// Reads it back. Raises `code` when the source is too short.
    [[nodiscard]] static SecretBytes ReadIV(std::size_t size, TStream& source, crypto_status code);

private:
    SecretText FKey;
    TConvertType FOutputFormat = TConvertType::hexa;
    TUnicode FUnicode = TUnicode::yesUni;
    TReplaceEvent FOnReplace;
    TWrittenEvent FOnWritten;
};

}  // namespace vexlo
