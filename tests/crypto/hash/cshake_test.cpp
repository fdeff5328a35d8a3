/*
 * Checks the functions for cSHAKE, KMAC and TupleHash against the samples of SP 800-185 and
 * against OpenSSL, then the encodings that their input is built from. Small wrappers let the tests
 * pass byte views and get the output back; they run through output_of, which also expects success
 * and no write past the end. Version 256 goes with SHAKE128 and KMAC128, 512 with SHAKE256 and
 * KMAC256. Output sizes are given to the functions in bits, while message, key and customisation
 * sizes are in bytes.
 */
#include <numeric>

#include <gtest/gtest.h>

#include "crypto/hash/HashObj.h"
#include "tests/crypto/hash/peer.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

// Consecutive byte values, as the samples use them: counting(0x40, 32) gives 40 to 5F. After FF
// the values start again at 0.
Bytes counting(std::uint8_t first, std::size_t count) {
    Bytes bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// The output has bits / 8 bytes, rounded down: 100 bits give 12 bytes, and a thirteenth would hit
// the guard behind them.
Bytes cshake_of(int version, ByteView message, ByteView custom, unsigned bits) {
    return output_of(bits / 8, [&](auto* out) {
        return cshake_hash(message.data(), message.size(), bits, custom.data(), custom.size(), out,
                           version);
    });
}

// `bits` is passed on unrounded because KMAC hashes that number along with the message, so 100 and
// 96 bits give different results of the same 12 bytes.
Bytes kmac_of(int version, ByteView key, ByteView message, ByteView custom, unsigned bits) {
    return output_of(bits / 8, [&](auto* out) {
        return kmac_hash(key.data(), key.size(), message.data(), message.size(), bits,
                         custom.data(), custom.size(), out, version);
    });
}

/// A sample of SP 800-185. Its output has as many bits as the version says.
struct Sample {
    int version;
    std::size_t input_size;  ///< In bytes, or in items of a tuple.
    const char* custom;
    const char* output;
};

TEST(Cshake, GivesThePublishedSamples) {
    const Sample samples[] = {
        {256, 4, "Email Signature",
         "c1c36925b6409a04f1b504fcbca9d82b4017277cb5ed2b2065fc1d3814d5aaf5"},
        {256, 200, "Email Signature",
         "c5221d50e4f822d96a2e8881a961420f294b7b24fe3d2094baed2c6524cc166b"},
        {512, 4, "Email Signature",
         "d008828e2b80ac9d2218ffee1d070c48b8e4c87bff32c9699d5b6896eee0edd1"
         "64020e2be0560858d9c00c037e34a96937c561a74c412bb4c746469527281c8c"},
        {512, 200, "Email Signature",
         "07dc27b11e51fbac75bc7b3c1d983e8b4b85fb1defaf218912ac864302730917"
         "27f42b17ed1df63e8ec118f04b23633c1dfb1574c8fb55cb45da8e25afb092bb"},
    };
    for (const auto& [version, size, custom, output] : samples) {
        // The version serves as the number of output bits too, so 256 gives 32 bytes, or 64 hex
        // digits.
        EXPECT_EQ(to_hex(cshake_of(version, counting(0, size), bytes_of(custom), version)), output);
    }
}

TEST(Cshake, IsShakeWhenNothingIsCustomised) {
    const Bytes message = seeded_bytes(200);
    // With neither a function name nor a customisation, cSHAKE is defined to be plain SHAKE,
    // without a prefix and with SHAKE's own padding.
    EXPECT_EQ(cshake_of(256, message, {}, 100), openssl_digest("SHAKE128", message, 12));
    // 1600 bits are 200 bytes, more than the 136 of one SHAKE256 block, so the output takes a
    // second block.
    EXPECT_EQ(cshake_of(512, message, {}, 1600), openssl_digest("SHAKE256", message, 200));
}

TEST(Kmac, GivesThePublishedSamples) {
    const Sample samples[] = {
        {256, 4, "", "e5780b0d3ea6f7d3a429c5706aa43a00fadbd7d49628839e3187243f456ee14e"},
        {256, 4, "My Tagged Application",
         "3b1fba963cd8b0b59e8c1a6d71888b7143651af8ba0a7070c0979e2811324aa5"},
        {256, 200, "My Tagged Application",
         "1f5b4e6cca02209e0dcb5ca635b89a15e271ecc760071dfd805faa38f9729230"},
        {512, 4, "My Tagged Application",
         "20c570c31346f703c9ac36c61c03cb64c3970d0cfc787e9b79599d273a68d2f7"
         "f69d4cc3de9d104a351689f27cf6f5951f0103f33f4f24871024d9c27773a8dd"},
    };
    for (const auto& [version, size, custom, output] : samples) {
        const Bytes mac =
            kmac_of(version, counting(0x40, 32), counting(0, size), bytes_of(custom), version);
        EXPECT_EQ(to_hex(mac), output);
    }
}

TEST(Kmac, AgreesWithOpenSslWhereverThePaddedStringsEnd) {
    const Bytes noise = seeded_bytes(200);
    for (const int version : {256, 512}) {
        // OpenSSL's KMAC takes no key below 4 bytes. From there up to 199 bytes, the ends of the
        // padded key and customisation move across the block sizes of 168 and 136 bytes.
        for (std::size_t length = 4; length < noise.size(); ++length) {
            const ByteView key = ByteView(noise).first(length);
            const ByteView custom = ByteView(noise).last(length);
            // Stops at the first mismatch, as one wrong encoding could otherwise fail for hundreds
            // of lengths.
            ASSERT_EQ(
                kmac_of(version, key, noise, custom, 8 * length),
                openssl_kmac("KMAC" + std::to_string(version / 2), key, noise, custom, length))
                << "version " << version << ", length " << length;
        }
    }
}

TEST(Kmac, EncodesAnEmptyKeyAndTheExactNumberOfBits) {
    // The input of KMAC built by hand: 01a8 encodes the block size 168 and 0100 the empty key,
    // followed by zeros up to a full block. Then come the message x and the output length, 100
    // with its byte count 1. The length is the exact 100 bits, not the 96 that are written.
    Bytes input = from_hex("01a8 0100");
    input.resize(168);
    input.insert(input.end(), {'x', 100, 1});
    const Bytes name = bytes_of("KMAC");
    EXPECT_EQ(kmac_of(256, {}, bytes_of("x"), {}, 100), output_of(12, [&](auto* out) {
                  return cshake_core(input.data(), input.size(), 100, nullptr, 0, name.data(), 4,
                                     out, 256);
              }));
}

TEST(TupleHash, GivesThePublishedSamples) {
    const Bytes bytes = counting(0, 0x30);
    // The items are 00 to 02, 10 to 15 and 20 to 28, with their lengths in bytes below. Samples
    // with an input_size of 2 leave out the third.
    const std::uint8_t* items[] = {&bytes[0], &bytes[0x10], &bytes[0x20]};
    const std::uint64_t lengths[] = {3, 6, 9};
    const Sample samples[] = {
        {256, 2, "", "c5d8786c1afb9b82111ab34b65b2c0048fa64e6d48e263264ce1707d3ffc8ed1"},
        {256, 2, "My Tuple App",
         "75cdb20ff4db1154e841d758e24160c54bae86eb8c13e7f5f40eb35588e96dfb"},
        {256, 3, "My Tuple App",
         "e60f202c89a2631eda8d4c588ca5fd07f39e5151998deccf973adb3804bb6e84"},
        {512, 2, "",
         "cfb7058caca5e668f81a12a20a2195ce97a925f1dba3e7449a56f82201ec6073"
         "11ac2696b1ab5ea2352df1423bde7bd4bb78c9aed1a853c78672f9eb23bbe194"},
    };
    for (const Sample& sample : samples) {
        const Bytes custom = bytes_of(sample.custom);
        const Bytes output = output_of(sample.version / 8, [&](auto* out) {
            return tuple_hash(items, lengths, sample.input_size, sample.version, custom.data(),
                              custom.size(), out, sample.version);
        });
        EXPECT_EQ(to_hex(output), sample.output);
    }
}

TEST(Cshake, RefusesAnUnknownVersionAndWritesNothing) {
    // Versions are accepted by exact value, so 128 is no other way to ask for SHAKE128. The
    // refusal must come before the first byte of output.
    EXPECT_EQ(refusal_of([](auto* out) { return cshake_hash({}, 0, 64, {}, 0, out, 384); }), -1004);
    EXPECT_EQ(refusal_of([](auto* out) { return kmac_hash({}, 0, {}, 0, 64, {}, 0, out, 0); }),
              -1004);
    EXPECT_EQ(refusal_of([](auto* out) { return tuple_hash({}, {}, 0, 64, {}, 0, out, 128); }),
              -1004);
}

TEST(CshakeEncodings, WriteNumbersInAsFewBytesAsHoldThem) {
    const std::tuple<std::uint64_t, const char*, const char*> cases[] = {
        {0, "0100", "0001"},
        {255, "01ff", "ff01"},
        {256, "020100", "010002"},
        {0xFF01020304050607, "08ff01020304050607", "ff0102030405060708"},
    };
    for (const auto& [x, left, right] : cases) {
        // The longest encoding has one byte for the count and eight for the number. Zero still
        // takes one byte of its own, and 256 is 01 00, so left_encode puts the count 2 before it
        // and right_encode after it.
        std::uint8_t bytes[9];
        EXPECT_EQ(to_hex(ByteView(bytes, left_encode(x, bytes))), left);
        EXPECT_EQ(to_hex(ByteView(bytes, right_encode(x, bytes))), right);
    }
}

TEST(CshakeEncodings, BuildTheInputThatCshakeAbsorbs) {
    // From 162 bytes on, the prefix takes a second block.
    for (const auto& [length, prefix_size] : {std::pair{1U, 168U}, {161, 168}, {162, 336}}) {
        const Bytes custom = seeded_bytes(length);
        // Filled with FF so that bytepad has to write the padding zeros itself; any byte left over
        // would change the digest.
        Bytes input(prefix_size, 0xFF);
        const std::uint64_t name_size = encode_string(nullptr, 0, input.data());
        const std::uint64_t custom_size =
            encode_string(custom.data(), 8 * length, &input[name_size]);
        EXPECT_LE(custom_size, encoded_string_size(length));
        // The strings were written from the start of the buffer, so bytepad has to move them up to
        // put the encoded block size in front. It takes a size in bytes and returns one in bits.
        EXPECT_EQ(bytepad(input.data(), name_size + custom_size, 168), 8 * prefix_size);
        input.push_back('x');
        EXPECT_EQ(cshake_input_bits(1, length, 0, 168), 8 * input.size());

        Bytes output(32);
        // 1344 bits are the block of 168 bytes, and with the capacity of 256 they make up Keccak's
        // 1600. The 0x04 is cSHAKE's padding, where SHAKE would have 0x1F.
        keccak_sponge(1344, 256, input.data(), input.size(), 0x04, output.data(), output.size());
        EXPECT_EQ(output, cshake_of(256, bytes_of("x"), custom, 256));
    }
}

}  // namespace
}  // namespace vexlo::test
