/*
 * Encrypts and decrypts texts, streams and files by pumping chunks through a Gcm object set up
 * from the component's key, IV and additional data. Encryption writes the changed chunks as it
 * goes and the tag at the end. Decryption of texts and files goes through DecryptToDraft, whose
 * output is released after the tag has matched. Decryption between streams has no draft, so it
 * passes over the source twice instead.
 */
#include "crypto/aes/AESGCM.h"

#include "crypto/aes/aes.h"
#include "crypto/base/codecs.h"
#include "crypto/base/text.h"
#include "crypto/files/FileReplacement.h"

namespace vexlo {
namespace {

/// Reads one byte more than a tag has, so that a longer one does not pass.
Bytes read_tag(TStream& stream) {
    Bytes tag(Gcm::tag_size + 1);
    // A short tag shrinks the buffer: 10 bytes give a size of 10, which Verify then refuses for
    // its length.
    tag.resize(stream.Fill(tag));
    return tag;
}

/// A text that lost a character no longer decodes, but is as much a wrong tag as any other.
SecretBytes decode_tag(TextView text, TConvertType format) {
    try {
        return decode(text, format);
    } catch (const EZeduduVere&) {
        // The empty result cannot have the 16 bytes of a tag, so the caller gets a mismatch and no
        // exception.
        return {};
    }
}

}  // namespace

TAESGCM::TAESGCM(TAESKeyLength key_length, TextView key, TConvertType format, TUnicode uni)
    : FKeyLength(key_length) {
    SetKey(key);
    SetOutputFormat(format);
    SetUnicode(uni);
}

TAESGCM::TAESGCM(TAESKeyLength key_length, TextView key, TConvertType format, TUnicode uni,
                 std::size_t iv_length, TextView iv)
    : TAESGCM(key_length, key, format, uni) {
    // Compares the characters passed with the length announced, before the mode and the IV are
    // set.
    RequireLength("IV length", iv.size(), iv_length);
    SetIVMode(TIVMode::userdefined);
    SetIV(iv);
}

void TAESGCM::SetTagSizeBits(int bits) {
    // Nothing is stored, as the size is fixed at 8 * 16 = 128.
    RequireLength("Tag size", bits, tagSizeBits());
}

std::size_t TAESGCM::IVLength() const {
    return IVMode() == TIVMode::userdefined ? IV().size() : RandomIVSize();
}

void TAESGCM::SetAdditionalData(TextView data) {
    FAdditionalData = ByteText(data);
}

Text TAESGCM::EncryptAndGenerate(TextView text, Text& tag) {
    TMemoryStream source(text_to_bytes(text, Unicode()));
    TMemoryStream encrypted;
    TMemoryStream tag_bytes;
    EncryptAndGenerateFromStream(source, encrypted, tag_bytes);
    tag = encode(tag_bytes.Memory(), outputFormat());
    return encode(encrypted.Memory(), outputFormat());
}

crypto_status TAESGCM::DecryptAndVerify(TextView text, TextView tag, Text& plain) {
    TMemoryStream source(decode(text, outputFormat()));
    TMemoryStream draft;
    // A ciphertext that does not decode raises in the line for `source`, while a tag that does not
    // decode counts as a mismatch. `plain` is assigned after a match and otherwise keeps its
    // value.
    const crypto_status result = DecryptToDraft(source, draft, decode_tag(tag, outputFormat()));
    if (result == status::ok) plain = bytes_to_text(draft.Memory(), Unicode());
    return result;
}

void TAESGCM::EncryptAndGenerateFromStream(TStream& source, TStream& destination, TStream& tag) {
    RequireAllDistinct(source, destination, tag);
    const SecretBytes key = KeyBytes();
    // The size is checked before EncryptionIV is given the destination, so a message that is too
    // long is refused before that stream is touched.
    RequireAtMost(Gcm::max_size, source, status::gcm_message_too_long);
    Gcm gcm = Begin(key, EncryptionIV(destination));
    // Gcm accepts a piece that ends within a block only as the last one, so `chunk_size` has to
    // stay a multiple of 16.
    Pump(source, chunk_size, [&](ByteSpan chunk) {
        raise_on_failure(gcm.Encrypt(chunk));
        destination.Write(chunk);
    });
    tag.Write(gcm.Tag());
}

crypto_status TAESGCM::DecryptAndVerifyFromStream(TStream& source, TStream& destination,
                                                  TStream& tag) {
    RequireAllDistinct(source, destination, tag);
    Gcm verifier = BeginDecryption(source);
    // The copy starts from the same counter and hash state and shares the cipher. The verifier can
    // then run to the end of the message without moving the decryptor.
    Gcm decryptor = verifier;
    // Taken after BeginDecryption, which may read the IV from the source, so that both passes
    // start at the same byte of ciphertext.
    const std::uint64_t start = source.Position();

    // What is written to a stream cannot be taken back, and the message may not fit in memory.
    // So the first pass notes the tag after each chunk, and the second writes a chunk only when
    // it arrives at the same tag. Like the key, these tags must stay secret.
    std::vector<Gcm::Block, WipingAllocator<Gcm::Block>> checkpoints;
    const auto verify = [&](ByteSpan chunk) {
        raise_on_failure(verifier.Authenticate(chunk));
        checkpoints.push_back(verifier.Tag());
    };
    Pump(source, chunk_size, verify, 0, 50);
    // Returns before the destination has received anything.
    if (const crypto_status mismatch = verifier.Verify(read_tag(tag))) return mismatch;

    auto checkpoint = checkpoints.begin();
    const auto decrypt = [&](ByteSpan chunk) {
        raise_on_failure(decryptor.Decrypt(chunk));
        // The check comes before the write. If the first pass saw three chunks, a fourth one finds
        // no checkpoint and raises, as does a chunk whose running tag differs.
        if (checkpoint == checkpoints.end() || decryptor.Verify(*checkpoint++) != status::ok) {
            throw Exception("The encrypted data changed while it was being read");
        }
        destination.Write(chunk);
    };
    source.SetPosition(start);
    Pump(source, chunk_size, decrypt, 50, 100);
    return status::ok;
}

void TAESGCM::EncryptAndGenerateFromFile(const Path& source, const Path& destination,
                                         const Path& tag) {
    TFileStream input(source);
    RequireAllDistinct(source, destination, tag);
    FileReplacement output(destination);
    FileReplacement tag_output(tag);
    EncryptAndGenerateFromStream(input, output, tag_output);
    Written({&output, &tag_output});
    // The two are committed together, because a new ciphertext beside an old tag would not verify.
    output.CommitWith(tag_output);
}

crypto_status TAESGCM::DecryptAndVerifyFromFile(const Path& source, const Path& destination,
                                                const Path& tag) {
    // Must run before the files are opened, or the streams could hold two halves that do not
    // belong together.
    FileReplacement::RecoverBeside(tag);
    TFileStream input(source);
    TFileStream tag_input(tag);
    RequireAllDistinct(source, destination, tag);
    FileReplacement draft(destination);
    const crypto_status result = DecryptToDraft(input, draft, read_tag(tag_input));
    // MayReplace is asked after a match only. Without Commit the draft does not become the
    // destination, and a refusal still leaves `result` at ok.
    if (result == status::ok && MayReplace(draft)) draft.Commit();
    return result;
}

void TAESGCM::CheckIVLength(std::size_t length) const {
    if (length == 0) throw Exception("IV length incorrect, must be at least 1");
}

Gcm TAESGCM::Begin(ByteView key, ByteView iv) const {
    // The additional data is converted with noUni whatever Unicode() says, so that setting does
    // not affect the tag. Gcm dereferences the cipher at once, so `key` must have 16, 24 or 32
    // bytes, or make_aes gives null.
    return {make_aes(key), iv, text_to_bytes(additionalData(), TUnicode::noUni)};
}

Gcm TAESGCM::BeginDecryption(TStream& source) const {
    const SecretBytes key = KeyBytes();
    const SecretBytes iv = DecryptionIV(source, status::aes_missing_iv);
    RequireAtMost(Gcm::max_size, source, status::gcm_message_too_long);
    return Begin(key, iv);
}

crypto_status TAESGCM::DecryptToDraft(TStream& source, TStream& draft, ByteView tag) {
    Gcm gcm = BeginDecryption(source);
    Pump(source, chunk_size, [&](ByteSpan chunk) {
        raise_on_failure(gcm.Decrypt(chunk));
        draft.Write(chunk);
    });
    // By now `draft` holds the whole unverified plaintext, so callers must look at this result
    // before they use it.
    return gcm.Verify(tag);
}

}  // namespace vexlo
