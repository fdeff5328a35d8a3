/*
 * Holds the key and the steps that ciphers share: checking lengths, running a stream operation
 * over memory or files, and passing an IV at the head of a stream. For files, the operation writes
 * to a FileReplacement, and Commit comes only after the handlers have had their say.
 */
#include "crypto/cipher/CipherComponent.h"

#include "crypto/base/random.h"
#include "crypto/base/text.h"
#include "crypto/files/FileReplacement.h"

namespace vexlo {

void TCipherComponent::SetKey(TextView key) {
    if (key.empty()) return;
    RequireLength("Keylength", key.size(), KeySize());
    FKey = ByteText(key);
}

SecretText TCipherComponent::ByteText(TextView text) {
    // Run only for its exception; the result is dropped.
    static_cast<void>(text_to_bytes(text, TUnicode::noUni));
    return SecretText(text);
}

SecretBytes TCipherComponent::KeyBytes() const {
    // Checked again because KeySize may have changed since SetKey, and a key never set is empty.
    RequireLength("Keylength", key().size(), KeySize());
    return text_to_bytes(key(), TUnicode::noUni);
}

SecretBytes TCipherComponent::OnBytes(ByteView source, const StreamOperation& operation) {
    TMemoryStream input(source);
    TMemoryStream output;
    operation(input, output);
    return {output.Memory().begin(), output.Memory().end()};
}

void TCipherComponent::OnFiles(const Path& source, const Path& destination,
                               const StreamOperation& operation, Direction direction) const {
    TFileStream input(source);
    RequireDistinct(source, destination);
    FileReplacement output(destination);
    operation(input, output);
    // An exception from the operation or from OnWritten skips Commit. So does a refusal by
    // OnReplace, but that ends the call without an exception.
    if (direction == Direction::encrypt) Written({&output});
    if (direction == Direction::encrypt || MayReplace(output)) output.Commit();
}

void TCipherComponent::Written(std::initializer_list<TStream*> files) const {
    if (FOnWritten) FOnWritten(std::span(files.begin(), files.end()));
}

bool TCipherComponent::MayReplace(FileReplacement& draft) const {
    // Ordered so that the bytes are compared only when a handler is set, and it is asked only when
    // they differ.
    return !FOnReplace || !draft.ReplacesOtherBytes() || FOnReplace(draft.Path());
}

void TCipherComponent::RequireDistinct(const Path& a, const Path& b) {
    if (same_file(a, b)) throw EFileError("use", b, "It is the same file as \"" + a.string() + '"');
}

void TCipherComponent::RequireDistinct(const TStream& a, const TStream& b) {
    if (&a == &b) throw Exception("One stream cannot serve two purposes");
}

void TCipherComponent::RequireAtMost(std::uint64_t limit, const TStream& source,
                                     crypto_status code) {
    // At position 20 with a limit of 80, a size of 100 passes and 101 raises.
    if (source.Size() > source.Position() + limit) throw EZeduduVere(code);
}

void TCipherComponent::RequireLength(std::string_view what, std::size_t length,
                                     std::size_t required) {
    if (length == required) return;
    throw Exception(std::string(what) + " incorrect, must be " + std::to_string(required));
}

SecretBytes TCipherComponent::WriteRandomIV(std::size_t size, TStream& destination) {
    SecretBytes iv(size);
    // Must raise before the write, or an IV that was never drawn would head the output.
    raise_on_failure(rand_read_dev_random(size, iv.data()));
    destination.Write(iv);
    return iv;
}

SecretBytes TCipherComponent::ReadIV(std::size_t size, TStream& source, crypto_status code) {
    SecretBytes iv(size);
    if (source.Fill(iv) < size) throw EZeduduVere(code);
    return iv;
}

}  // namespace vexlo
