/*
 * Carries a message through a block cipher mode, for texts, streams and files alike. The text and
 * file calls end in EncryptStream or DecryptStream, which build a Message, settle its IV and then
 * feed it chunks in order. Message holds the cipher and the running IV block, so that the chunks
 * join into one chain, and it transforms the data in place. Padding is added and removed by the
 * stream methods, not by Message.
 */
#include "crypto/cipher/BlockCipherComponent.h"

#include "crypto/base/codecs.h"
#include "crypto/base/text.h"
#include "crypto/cipher/bytes.h"
#include "crypto/cipher/modes.h"
#include "crypto/cipher/padding.h"

namespace vexlo {

/// One message on its way through a mode. It copies the settings, which `OnChange` might alter.
class TBlockCipherComponent::Message {
public:
    // KeyBytes raises on a key of the wrong length, so this fails before an IV is read or written.
    // mode_ must stay declared ahead of needs_iv_, whose initialiser reads it.
    explicit Message(const TBlockCipherComponent& component)
        : cipher_(component.MakeCipher(component.KeyBytes())),
          mode_(component.BlockMode()),
          padded_(component.paddingMode() != TPaddingMode::nopadding),
          needs_iv_(mode_ != Mode::ecb ||
                    (component.WritesIVInECB() && component.IVMode() == TIVMode::rand)),
          partial_block_(component.FFailures.partial_block) {}

    std::size_t BlockSize() const { return cipher_->BlockSize(); }
    // Whole blocks, since the modes let only the last piece of a message end within one.
    std::size_t ChunkSize() const { return round_down(chunk_size, BlockSize()); }
    bool Padded() const { return padded_; }
    bool NeedsIV() const { return needs_iv_; }
    void SetIV(SecretBytes iv) { iv_ = std::move(iv); }

    ByteView Encrypt(ByteSpan data) {
        CheckLength(data);
        switch (mode_) {
            case Mode::ecb: cipher_->Encrypt(data); break;
            case Mode::cbc: cipher_->EncryptChained(iv_.data(), data); break;
            case Mode::ofb: ofb_crypt(*cipher_, iv_.data(), data); break;
            case Mode::ctr: ctr_crypt(*cipher_, iv_.data(), data); break;
        }
        return data;
    }

    ByteView Decrypt(ByteSpan data) {
        // Adding the same keystream a second time restores the data. Encrypt also checks the
        // length.
        if (IsKeystream()) return Encrypt(data);
        CheckLength(data);
        if (mode_ == Mode::ecb) {
            cipher_->Decrypt(data);
        } else {
            cbc_decrypt(*cipher_, iv_.data(), data);
        }
        return data;
    }

private:
    bool IsKeystream() const { return mode_ == Mode::ofb || mode_ == Mode::ctr; }

    void CheckLength(ByteView data) const {
        const bool needs_whole_blocks = padded_ || !IsKeystream();
        if (needs_whole_blocks && data.size() % BlockSize() != 0) throw EZeduduVere(partial_block_);
    }

    std::unique_ptr<BlockCipher> cipher_;
    Mode mode_;
    bool padded_;
    bool needs_iv_;
    crypto_status partial_block_;
    SecretBytes iv_;
};

Text TBlockCipherComponent::Encrypt(TextView text) {
    const auto encrypt = std::bind_front(&TBlockCipherComponent::EncryptStream, this);
    return encode(OnBytes(text_to_bytes(text, Unicode()), encrypt), outputFormat());
}

Text TBlockCipherComponent::Decrypt(TextView text) {
    const auto decrypt = std::bind_front(&TBlockCipherComponent::DecryptStream, this);
    return bytes_to_text(OnBytes(decode(text, outputFormat()), decrypt), Unicode());
}

void TBlockCipherComponent::EncryptStream(TStream& source, TStream& destination) {
    RequireDistinct(source, destination);
    Message message(*this);
    if (message.NeedsIV()) message.SetIV(EncryptionIV(destination));

    Pump(source, message.ChunkSize(), [&](ByteSpan chunk) {
        // A short chunk marks the end of the message, and even an empty one gets its block of
        // padding. With 16-byte blocks, 37 bytes are encrypted as 32, then as 5 filled up with 11
        // of padding; 32 bytes are followed by a block of 16.
        if (message.Padded() && chunk.size() < message.ChunkSize()) {
            destination.Write(
                message.Encrypt(take(chunk, round_down(chunk.size(), message.BlockSize()))));
            SecretBytes last(chunk.begin(), chunk.end());
            last.resize(message.BlockSize());
            pkcs7_pad(last, chunk.size());
            destination.Write(message.Encrypt(last));
        } else {
            destination.Write(message.Encrypt(chunk));
        }
    });
}

void TBlockCipherComponent::DecryptStream(TStream& source, TStream& destination) {
    RequireDistinct(source, destination);
    Message message(*this);
    if (message.NeedsIV()) message.SetIV(DecryptionIV(source, FFailures.missing_iv));

    // Any chunk may turn out to end in the padding, so its last block waits for the next chunk.
    SecretBytes held;
    Pump(source, message.ChunkSize(), [&](ByteSpan chunk) {
        // Going on would write the held block, padding and all, and leave nothing to check at the
        // end.
        if (chunk.empty()) return;
        ByteView plain = message.Decrypt(chunk);
        destination.Write(held);
        // CheckLength has made a padded chunk at least one block long, so the subtraction cannot
        // wrap. With 16-byte blocks, 48 bytes are split into 32 written and 16 held; without
        // padding all are written and held stays empty.
        destination.Write(take(plain, plain.size() - (message.Padded() ? message.BlockSize() : 0)));
        held.assign(plain.begin(), plain.end());
    });
    if (!message.Padded()) return;

    // Nothing held means that there was no ciphertext, yet a padded message has at least one
    // block.
    const std::size_t padding = held.empty() ? 0 : pkcs7_padding_size(held);
    if (padding == 0) throw EZeduduVere(FFailures.bad_padding);
    destination.Write({held.data(), held.size() - padding});
}

void TBlockCipherComponent::EncryptFileW(const Path& source, const Path& destination) {
    OnFiles(source, destination, std::bind_front(&TBlockCipherComponent::EncryptStream, this),
            Direction::encrypt);
}

void TBlockCipherComponent::DecryptFileW(const Path& source, const Path& destination) {
    OnFiles(source, destination, std::bind_front(&TBlockCipherComponent::DecryptStream, this),
            Direction::decrypt);
}

void TBlockCipherComponent::CheckIVLength(std::size_t length) const {
    RequireLength("IV length", length, BlockSize());
}

}  // namespace vexlo
