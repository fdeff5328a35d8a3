/*
 * Encrypts texts, streams and files with Salsa20 under a random nonce that is stored in front of
 * the data. The file and text calls wrap the stream calls, except that `Decrypt` takes the nonce
 * from the text itself. Each path ends in `Crypt`, which works through the source chunk by chunk.
 */
#include "crypto/speck_salsa/SalsaObj.h"

#include "crypto/base/codecs.h"
#include "crypto/base/text.h"

namespace vexlo {
namespace {

/// Where the nonce's text ends. White space does not count, since decoding skips it.
std::size_t end_of_nonce(TextView text, TConvertType format) {
    // Counts down the characters that carry the nonce. In hexa 8 bytes take 16 characters, so one
    // space among them moves the end to 17. Raw text counts white space too, as it may be data. A
    // text that is too short ends the loop early, and `Decrypt` then refuses the short nonce.
    std::size_t missing = encoded_length(Salsa20::nonce_size, format);
    std::size_t end = 0;
    for (; end < text.size() && missing > 0; ++end) {
        if (format == TConvertType::raw || !is_white_space(text[end])) --missing;
    }
    return end;
}

}  // namespace

TSalsaEncryption::TSalsaEncryption(TSalsaKeyLength key_length, TextView key, TConvertType format,
                                   TUnicode uni)
    : FKeyLength(key_length) {
    SetKey(key);
    SetOutputFormat(format);
    SetUnicode(uni);
}

Text TSalsaEncryption::Encrypt(TextView text) {
    const auto encrypt = std::bind_front(&TSalsaEncryption::EncryptStream, this);
    const SecretBytes encrypted = OnBytes(text_to_bytes(text, Unicode()), encrypt);
    const ByteView bytes = encrypted;
    // Nonce and data are encoded apart, so the nonce's text has a fixed length, which
    // `end_of_nonce` relies on.
    return encode(bytes.first(Salsa20::nonce_size), outputFormat()) +
           encode(bytes.subspan(Salsa20::nonce_size), outputFormat());
}

Text TSalsaEncryption::Decrypt(TextView text) {
    const SecretBytes key = KeyBytes();
    const std::size_t split = end_of_nonce(text, outputFormat());
    const SecretBytes nonce = decode(text.substr(0, split), outputFormat());
    // Must be checked here, because `Salsa20` gets a bare pointer and reads 8 bytes from it.
    if (nonce.size() != Salsa20::nonce_size) throw EZeduduVere(status::salsa_bad_length);

    const auto decrypt = [&](TStream& source, TStream& plain) { Crypt(key, nonce, source, plain); };
    return bytes_to_text(OnBytes(decode(text.substr(split), outputFormat()), decrypt), Unicode());
}

void TSalsaEncryption::EncryptStream(TStream& source, TStream& destination) {
    // The nonce is written before the source is read, so a single stream for both would lose data.
    RequireDistinct(source, destination);
    // Fetched before the nonce is written, so that an exception here leaves the destination
    // untouched.
    const SecretBytes key = KeyBytes();
    Crypt(key, WriteRandomIV(Salsa20::nonce_size, destination), source, destination);
}

void TSalsaEncryption::DecryptStream(TStream& source, TStream& destination) {
    RequireDistinct(source, destination);
    const SecretBytes key = KeyBytes();
    // `ReadIV` runs before the body of `Crypt` and moves the source past the nonce, to where the
    // data starts.
    Crypt(key, ReadIV(Salsa20::nonce_size, source, status::salsa_bad_length), source, destination);
}

void TSalsaEncryption::EncryptFile(const Path& source, const Path& destination) {
    OnFiles(source, destination, std::bind_front(&TSalsaEncryption::EncryptStream, this),
            Direction::encrypt);
}

void TSalsaEncryption::DecryptFile(const Path& source, const Path& destination) {
    OnFiles(source, destination, std::bind_front(&TSalsaEncryption::DecryptStream, this),
            Direction::decrypt);
}

std::size_t TSalsaEncryption::KeySize() const {
    switch (FKeyLength) {
        case TSalsaKeyLength::skl128: return 16;
        case TSalsaKeyLength::skl256: return 32;
    }
    throw Exception("Unknown Salsa20 key length");
}

void TSalsaEncryption::Crypt(ByteView key, ByteView nonce, TStream& source, TStream& destination) {
    // Refuses a source that is too long before any data is written, not halfway through.
    RequireAtMost(Salsa20::max_size, source, status::salsa_bad_length);
    Salsa20 keystream(key, nonce.data());
    // `chunk_size` must stay a multiple of the 64-byte block, since only the last piece may end
    // within one.
    Pump(source, chunk_size, [&](ByteSpan chunk) {
        // `Crypt` leaves a refused chunk as it was, so raising before the write keeps plaintext
        // out of the destination.
        raise_on_failure(keystream.Crypt(chunk));
        destination.Write(chunk);
    });
}

}  // namespace vexlo
