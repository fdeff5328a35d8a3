/*
 * Builds cSHAKE, KMAC and TupleHash on one helper, `cshake`, which checks the version, absorbs the
 * padded name and customisation, lets a callback absorb the message, and then writes the output.
 * KMAC and TupleHash differ only in their fixed names and callbacks. The anonymous helpers feed
 * encodings directly to the sponge, whereas the public `encode_string` and `bytepad` produce them
 * in a caller's buffer. Both ways rest on the same size and number encoders.
 */
#include "crypto/hash/cshake.h"

#include <algorithm>
#include <bit>
#include <initializer_list>

#include "crypto/hash/sha3.h"

namespace vexlo {
namespace {

constexpr std::uint8_t kmac_name[] = {'K', 'M', 'A', 'C'};
constexpr std::uint8_t tuple_hash_name[] = {'T', 'u', 'p', 'l', 'e', 'H', 'a', 's', 'h'};

std::uint64_t value_size(std::uint64_t x) {
    // `x | 1` makes zero take one byte. 255 also takes one, and 256, nine bits wide, takes two.
    return (std::bit_width(x | 1) + 7) / 8;
}

void write_value(std::uint64_t x, std::uint8_t* output) {
    // Fills from the last byte backwards, since the lowest byte of `x` is the one at hand.
    for (std::uint64_t i = value_size(x); i-- > 0; x >>= 8) output[i] = x & 0xFF;
}

std::uint64_t encoded_size(std::uint64_t x) {
    return value_size(x) + 1;
}

std::uint64_t padded_size(std::uint64_t length, std::uint64_t w) {
    // Rounds up to a multiple of `w`: with `w` 168, whose encoding takes 2 bytes, a length of 5
    // gives (2 + 5 + 167) / 168 * 168 = 168.
    return (encoded_size(w) + length + w - 1) / w * w;
}

// The encodings go straight into the sponge, so no message or key is ever copied.

void absorb_number(Sponge& sponge, decltype(left_encode) encode, std::uint64_t x) {
    // Room for the longest encoding: eight value bytes and the byte that counts them.
    std::uint8_t bytes[sizeof x + 1];
    sponge.Update(ByteView(bytes, encode(x, bytes)));
}

void absorb_string(Sponge& sponge, ByteView string) {
    // The encoded length counts bits, so a string of 32 bytes is announced as 256.
    absorb_number(sponge, left_encode, 8 * std::uint64_t{string.size()});
    sponge.Update(string);
}

/// `bytepad` of the encoded strings. The sponge is at the start of a block.
void absorb_padded(Sponge& sponge, std::initializer_list<ByteView> strings) {
    absorb_number(sponge, left_encode, sponge.Rate());
    for (const ByteView string : strings) absorb_string(sponge, string);
    sponge.FillBlock();
}

/// cSHAKE of whatever `absorb_message` gives the sponge.
template <class Absorb>
crypto_status cshake(int version, ByteView name, ByteView custom, ByteSpan output,
                     const Absorb& absorb_message) {
    // Checked first, because the version becomes the sponge's capacity, and so that a refused call
    // leaves the output untouched.
    if (!is_shake_version(version)) return status::sha3_bad_size;
    // Without a name or customisation the result must equal SHAKE, so both the other suffix and
    // the padded prefix are left out.
    const bool plain = name.empty() && custom.empty();
    Sponge sponge(version, plain ? Sponge::shake_suffix : Sponge::cshake_suffix);
    if (!plain) absorb_padded(sponge, {name, custom});
    absorb_message(sponge);
    // Nothing is written until everything has been absorbed, which is what lets the output overlap
    // the inputs.
    sponge.Finish(output);
    return status::ok;
}

}  // namespace

crypto_status cshake_core(const std::uint8_t* message, std::uint64_t message_length,
                          std::uint64_t output_bits, const std::uint8_t* custom,
                          std::uint64_t custom_length, const std::uint8_t* name,
                          std::uint64_t name_length, std::uint8_t* output, int version) {
    return cshake(version, ByteView(name, name_length), ByteView(custom, custom_length),
                  ByteSpan(output, output_bits / 8),
                  [&](Sponge& sponge) { sponge.Update(ByteView(message, message_length)); });
}

crypto_status cshake_hash(const std::uint8_t* message, std::uint64_t message_length,
                          std::uint64_t output_bits, const std::uint8_t* custom,
                          std::uint64_t custom_length, std::uint8_t* output, int version) {
    return cshake_core(message, message_length, output_bits, custom, custom_length, nullptr, 0,
                       output, version);
}

crypto_status kmac_hash(const std::uint8_t* key, std::uint64_t key_length,
                        const std::uint8_t* message, std::uint64_t message_length,
                        std::uint64_t output_bits, const std::uint8_t* custom,
                        std::uint64_t custom_length, std::uint8_t* output, int version) {
    const auto absorb = [&](Sponge& sponge) {
        // The function name is never empty, so `cshake` has already absorbed a padded prefix and
        // the sponge is at the start of a block, as `absorb_padded` requires.
        absorb_padded(sponge, {ByteView(key, key_length)});
        sponge.Update(ByteView(message, message_length));
        // Binds the requested length into the result, so a shorter output is not just the
        // beginning of a longer one.
        absorb_number(sponge, right_encode, output_bits);
    };
    return cshake(version, kmac_name, ByteView(custom, custom_length),
                  ByteSpan(output, output_bits / 8), absorb);
}

crypto_status tuple_hash(const std::uint8_t* const* items, const std::uint64_t* item_lengths,
                         std::uint64_t count, std::uint64_t output_bits, const std::uint8_t* custom,
                         std::uint64_t custom_length, std::uint8_t* output, int version) {
    const auto absorb = [&](Sponge& sponge) {
        for (std::uint64_t i = 0; i < count; ++i) {
            // The length before each item keeps the boundaries distinct: "ab", "c" and "a", "bc"
            // are absorbed differently.
            absorb_string(sponge, ByteView(items[i], item_lengths[i]));
        }
        absorb_number(sponge, right_encode, output_bits);
    };
    return cshake(version, tuple_hash_name, ByteView(custom, custom_length),
                  ByteSpan(output, output_bits / 8), absorb);
}

std::uint64_t left_encode(std::uint64_t x, std::uint8_t* output) {
    // 256 becomes 02 01 00 here, and 01 00 02 in `right_encode`.
    output[0] = value_size(x);
    write_value(x, output + 1);
    return encoded_size(x);
}

std::uint64_t right_encode(std::uint64_t x, std::uint8_t* output) {
    write_value(x, output);
    output[value_size(x)] = value_size(x);
    return encoded_size(x);
}

std::uint64_t encode_string(const std::uint8_t* string, std::uint64_t bit_length,
                            std::uint8_t* output) {
    const std::uint64_t prefix = left_encode(bit_length, output);
    std::copy_n(string, bit_length / 8, output + prefix);
    return prefix + bit_length / 8;
}

std::uint64_t encoded_string_size(std::uint64_t length) {
    // An upper bound that avoids working out the prefix: 32 bytes need 3 + 32 = 35, and this gives
    // 36.
    return length + length / 32 + 3;
}

std::uint64_t bytepad(std::uint8_t* buffer, std::uint64_t length, std::uint64_t w) {
    const std::uint64_t size = padded_size(length, w);
    std::uint8_t* const end = buffer + encoded_size(w) + length;
    // The bytes move up within the same buffer, so they are copied from the end, and before the
    // prefix overwrites their old place. `buffer` must have room for the whole padded size.
    std::copy_backward(buffer, buffer + length, end);
    left_encode(w, buffer);
    std::fill(end, buffer + size, 0);
    return 8 * size;
}

std::uint64_t cshake_input_bits(std::uint64_t message_length, std::uint64_t custom_length,
                                std::uint64_t name_length, std::uint64_t w) {
    // For a name of 4 bytes, no customisation, a message of 10 and `w` 168, the strings take 6 + 2
    // bytes and pad to 168, giving 8 * 178 = 1424 bits.
    const auto string_size = [](std::uint64_t length) { return encoded_size(8 * length) + length; };
    return 8 *
           (padded_size(string_size(name_length) + string_size(custom_length), w) + message_length);
}

}  // namespace vexlo
