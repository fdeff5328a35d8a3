/*
 * Turns bytes into digits and back with one bit-buffer algorithm, driven by a table for each
 * encoding. The free functions pick the table by type and handle `raw` themselves, through the
 * text conversions, because no table exists for it. Decoding is strict: it recomputes the length
 * that encoding would give and refuses a text that differs from it once white space is left out.
 */
#include "crypto/base/codecs.h"

#include <array>
#include <bit>
#include <numeric>

#include "crypto/base/Exception.h"
#include "crypto/base/text.h"

namespace vexlo {
namespace {

/// The four encodings differ only in their digits: each cuts the bits into pieces of one digit's
/// width and pads to the next point where digits and bytes both end.
class Alphabet {
public:
    constexpr Alphabet(std::string_view digits, crypto_status invalid,
                       std::string_view other_spelling = {})
        : digits_(digits),
          width_(std::countr_zero(digits.size())),
          group_bits_(std::lcm(width_, 8)),
          invalid_(invalid) {
        // -1 marks a character that is no digit. Each spelling counts from 0 again, so 'A' and 'a'
        // both stand for 10 in hexa.
        values_.fill(-1);
        for (const std::string_view spelling : {digits, other_spelling}) {
            std::int8_t value = 0;
            for (const char digit : spelling) values_[static_cast<unsigned char>(digit)] = value++;
        }
    }

    // Rounds up to whole groups. Base64 has 6-bit digits and 24-bit groups of 4 digits, so 4 bytes
    // give (32 + 23) / 24 = 2 groups, or 8 characters.
    std::size_t EncodedLength(std::size_t count) const {
        return (count * 8 + group_bits_ - 1) / group_bits_ * (group_bits_ / width_);
    }

    Text Encode(ByteView bytes) const {
        // Filled with "=" first, so whatever the digits do not overwrite is already the padding.
        Text text(EncodedLength(bytes.size()), u'=');
        auto out = text.begin();
        // The digit count is a power of two, so this mask keeps just one digit's bits and older
        // bits left in `bits` do no harm.
        const auto put = [&](unsigned value) { *out++ = digits_[value & (digits_.size() - 1)]; };

        unsigned bits = 0;
        int held = 0;
        for (const std::uint8_t byte : bytes) {
            bits = bits << 8 | byte;
            for (held += 8; held >= width_; held -= width_) put(bits >> (held - width_));
        }
        // Fills the last digit with zero bits on the right. In base64 the byte 0xFF gives 63, then
        // its 2 remaining bits become 48: "/w==".
        if (held > 0) put(bits << (width_ - held));
        return text;
    }

    SecretBytes Decode(TextView text) const {
        SecretBytes bytes;
        // An upper bound for the result, so `push_back` never reallocates and leaves no partial
        // copy of a secret in a freed block.
        bytes.reserve(text.size() * width_ / 8 + 1);

        unsigned bits = 0;
        int held = 0;
        std::size_t length = 0;
        bool padding = false;
        for (const char16_t character : text) {
            if (is_white_space(character)) continue;
            ++length;
            if (character == u'=') {
                padding = true;
                continue;
            }
            // The range check must come before the lookup, since a `char16_t` can exceed the 128
            // entries. A digit after "=" is refused too.
            if (padding || character >= values_.size() || values_[character] < 0) {
                throw EZeduduVere(invalid_);
            }
            bits = bits << width_ | values_[character];
            if ((held += width_) < 8) continue;
            held -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> held));
            // Drops the bits just written, so that after the loop `bits` holds only the spare
            // ones.
            bits &= (1U << held) - 1;
        }
        // Each test catches something the others can miss. In base32 "AAA=====" leaves 7 bits, a
        // whole digit too many; in base64 "QR==" leaves a spare bit set, and "QQ" has length 2
        // where one byte needs 4.
        if (held >= width_ || bits != 0 || length != EncodedLength(bytes.size())) {
            throw EZeduduVere(invalid_);
        }
        return bytes;
    }

private:
    std::string_view digits_;
    int width_;
    std::size_t group_bits_;
    crypto_status invalid_;
    std::array<std::int8_t, 128> values_{};
};

const Alphabet& alphabet_of(TConvertType type) {
    static constexpr Alphabet hexa("0123456789ABCDEF", status::invalid_hexa, "0123456789abcdef");
    static constexpr Alphabet base32("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", status::invalid_base32);
    static constexpr Alphabet base64(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", status::invalid_base64);
    static constexpr Alphabet base64url(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_",
        status::invalid_base64url);

    switch (type) {
        case TConvertType::hexa: return hexa;
        case TConvertType::base32: return base32;
        case TConvertType::base64: return base64;
        case TConvertType::base64url: return base64url;
        // `raw` would end up here as well, so callers must deal with it first.
        default: throw EZeduduVere("Bad Type (" + std::to_string(static_cast<int>(type)) + ")");
    }
}

}  // namespace

std::size_t encoded_length(std::size_t count, TConvertType type) {
    return type == TConvertType::raw ? count : alphabet_of(type).EncodedLength(count);
}

Text encode(ByteView bytes, TConvertType type) {
    return type == TConvertType::raw ? ansi_to_text(bytes) : alphabet_of(type).Encode(bytes);
}

SecretText encode_secret(ByteView bytes, TConvertType type) {
    Text text = encode(bytes, type);
    SecretText secret(text);
    // `wipe` is given a size in bytes, hence the factor; it must run after the copy into `secret`.
    wipe(text.data(), text.size() * sizeof(char16_t));
    return secret;
}

SecretBytes decode(TextView text, TConvertType type) {
    return type == TConvertType::raw ? text_to_bytes(text, TUnicode::noUni)
                                     : alphabet_of(type).Decode(text);
}

}  // namespace vexlo
