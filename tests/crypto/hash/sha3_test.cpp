/*
 * Checks SHA-3, SHAKE and the HMACs built on them against published digests, OpenSSL and two plain
 * models written out here. One model is a byte-wise sponge for rates and suffixes that OpenSSL has
 * no name for; the other builds an HMAC from two SHAKE calls. Most routines are bound until a
 * single pointer is left open, so the same helpers can run hashes, file hashes and tag checks
 * alike. The tests on the kernels repeat for each feature set, and the last one lists refused
 * calls with their statuses.
 */
#include <gtest/gtest.h>

#include "crypto/hash/HashObj.h"
#include "tests/crypto/hash/peer.h"
#include "tests/support/KernelTest.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

std::string sha3_name(int bits) {
    return "SHA3-" + std::to_string(bits);
}

// `version` is the capacity in bits, twice the number in the function's name, so 256 asks for
// SHAKE128 and 512 for SHAKE256. `size` counts bytes.
Bytes openssl_shake(int version, ByteView message, std::size_t size) {
    return openssl_digest("SHAKE" + std::to_string(version / 2), message, size);
}

class KeccakKernel : public KernelTest {};
INSTANTIATE_TEST_SUITE_P(, KeccakKernel,
                         testing::Values(Kernel{"portable", cpu::none}, Kernel{"bmi2", cpu::bmi2}),
                         KernelTest::Name);

TEST_P(KeccakKernel, GivesTheExamplesOfFips202) {
    // Longer than the rate of each function below, so the message spans several blocks: 144 + 56
    // bytes for SHA3-224, and 72 + 72 + 56 for SHA3-512.
    const Bytes message(200, 0xA3);
    const std::tuple<decltype(&sha3_224), std::string, std::string> examples[] = {
        {sha3_224, "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7",
         "9376816aba503f72f96ce7eb65ac095deee3be4bf9bbc2a1cb7e11e0"},
        {sha3_256, "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a",
         "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787"},
        {sha3_384,
         "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2a"
         "c3713831264adb47fb6bd1e058d5f004",
         "1881de2ca7e41ef95dc4732b8f5f002b189cc1e42b74168ed1732649ce1dbcdd"
         "76197a31fd55ee989f2d7050dd473e8f"},
        {sha3_512,
         "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a6"
         "15b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26",
         "e76dfad22084a8b1467fcf2ffa58361bec7628edf5f3fdc0e4805dc48caeeca8"
         "1b7c13c30adf52a3659584739a2df46be589c51ca1a4a8416df6545a1ce8ba00"},
    };
    for (const auto& [hash, of_nothing, of_message] : examples) {
        // Two hex digits make a byte, so the expected text also gives the size of the digest.
        Bytes digest(of_nothing.size() / 2);
        // A null message must be accepted when its length is 0.
        hash(nullptr, 0, digest.data());
        EXPECT_EQ(to_hex(digest), of_nothing);
        hash(message.data(), message.size(), digest.data());
        EXPECT_EQ(to_hex(digest), of_message);
    }

    Bytes output(32);
    // This routine takes the output size in bytes, while shake_hash in the next test takes it in
    // bits.
    shake128(message.data(), message.size(), output.data(), output.size());
    EXPECT_EQ(to_hex(output), "131ab8d2b594946b9c81333f9bb6e0ce75c3b93104fa3469d3917457385da037");
    shake256(message.data(), message.size(), output.data(), output.size());
    EXPECT_EQ(to_hex(output), "cd8a920ed141aa0407a22d59288652e9d9f1a7ee0c1e7c1ca699424da84a904d");
}

TEST_P(KeccakKernel, AgreesWithOpenSslAtEveryLengthOfThreeBlocks) {
    // The largest rate here is SHAKE128's 168 bytes. Three such blocks are 504, and the lengths
    // run on to 509.
    const Bytes noise = seeded_bytes(510);
    for (std::size_t length = 0; length < noise.size(); ++length) {
        const ByteView message = ByteView(noise).last(length);
        for (const int bits : {224, 256, 384, 512}) {
            const Routine hash = std::bind_front(sha3_hash, message.data(), length, bits);
            ASSERT_EQ(output_of(bits / 8, hash), openssl_digest(sha3_name(bits), message, bits / 8))
                << bits << " bits, length " << length;
        }
        // The output runs through every length too. Bits beyond a whole byte are dropped.
        const int size = static_cast<int>(noise.size() - length);
        // For a message of 497 bytes, `size` is 13 and the request is 8 * 13 + 5 = 109 bits, which
        // must give 13 bytes. `size` stays at 1 or more because the length stops at 509.
        for (const int version : {256, 512}) {
            const Routine hash =
                std::bind_front(shake_hash, message.data(), length, 8 * size + size % 8, version);
            ASSERT_EQ(output_of(size, hash), openssl_shake(version, message, size))
                << "version " << version << ", length " << length;
        }
    }
}

/// The sponge as FIPS 202 states it, on a state of bytes and a message that is padded first.
Bytes plain_sponge(std::size_t rate, Bytes message, std::uint8_t suffix, std::size_t size) {
    message.push_back(suffix);
    // The closing bit is the top bit of the block's last byte, and a suffix such as 0x8B already
    // uses that bit of its own byte. With a rate of 13 and 12 message bytes, the suffix fills the
    // first block and the closing bit moves to the end of a second one.
    if (suffix >= 0x80) message.push_back(0);  // No room for the closing bit.
    while (message.size() % rate != 0) message.push_back(0);
    // A suffix below 0x80 can share its byte with the closing bit: 0x01 in the last place becomes
    // 0x81.
    message.back() |= 0x80;

    std::uint8_t state[200] = {};
    for (std::size_t i = 0; i < message.size(); ++i) {
        state[i % rate] ^= message[i];
        // The padded length is a multiple of the rate, so the last byte also triggers a
        // permutation, and the state is ready to be read.
        if ((i + 1) % rate == 0) keccak_f1600(state);
    }
    Bytes output;
    // Each turn takes one rate of bytes, and the permutation runs between turns. The bytes of the
    // state beyond the rate never reach the output.
    for (; output.size() < size; keccak_f1600(state))
        output.insert(output.end(), state, state + rate);
    // Whole blocks were added, so the surplus goes: 9 bytes at a rate of 199 start out as 199.
    output.resize(size);
    return output;
}

TEST_P(KeccakKernel, SpongeTakesAnyRateAndSuffix) {
    // Rates in bytes. 1, 13 and 199 end inside a 64-bit lane, and 200 fills the whole state, which
    // leaves a capacity of 0.
    for (const std::size_t rate : {1, 13, 72, 199, 200}) {
        // One byte short of a block leaves room for the suffix alone, and a full block pushes all
        // the padding into a block of its own.
        for (const std::size_t length : {rate - 1, rate, 3 * rate + 9}) {
            for (const std::uint8_t suffix : {0x01, 0x8B}) {
                const Bytes message = seeded_bytes(length);
                // More than two blocks, so the sponge has to permute between reads.
                Bytes output(2 * rate + 3);
                keccak_sponge(8 * rate, 1600 - 8 * rate, message.data(), length, suffix,
                              output.data(), output.size());
                EXPECT_EQ(output, plain_sponge(rate, message, suffix, output.size()))
                    << "rate " << rate << ", length " << length;
            }
        }
    }
}

TEST(Sha3, SpongeWritesNothingForAnImpossibleRate) {
    // 1004 bits are no whole number of bytes, 1088 and 256 do not add up to 1600, and a rate of 0
    // would absorb nothing. In the last two pairs the unsigned sum wraps to exactly 1600
    // (4294967288 + 1608), so checking the sum alone would let them through.
    for (const auto& [rate, capacity] :
         {std::pair{1004U, 596U}, {1088, 256}, {0, 1600}, {1608, -8U}, {-8U, 1608}}) {
        Bytes output(8);
        // The same zeroed buffer is both message and output, so it must still be all zeros
        // afterwards.
        keccak_sponge(rate, capacity, output.data(), 8, 0x06, output.data(), 8);
        EXPECT_EQ(output, Bytes(8)) << rate;
    }
}

TEST(Sha3, TakesAMessageInPiecesOfAnySize) {
    const Bytes message = seeded_bytes(700);
    // Splits the message into `cut`, `cut` and the rest; 300 gives 300, 300 and 100 bytes. A block
    // has 72 bytes here, so the cuts fall at every position within one, and a cut of 0 begins with
    // two empty pieces.
    for (std::size_t cut = 0; cut <= 300; ++cut) {
        Sponge sponge = Sponge::Sha3(512);
        sponge.Update(ByteView(message).first(cut));
        sponge.Update(ByteView(message).subspan(cut, cut));
        sponge.Update(ByteView(message).subspan(2 * cut));
        Bytes digest(64);
        sponge.Finish(digest);
        ASSERT_EQ(digest, openssl_digest("SHA3-512", message, 64)) << cut;
    }
}

TEST(Sha3, HashesFiles) {
    const TemporaryFolder folder;
    const std::string path = folder / "file";
    for (const std::size_t length : {0, 136, 32'768, 70'001}) {
        const Bytes bytes = seeded_bytes(length);
        write_file(path, bytes);
        EXPECT_EQ(output_of(48, std::bind_front(sha3_file_hash, path.c_str(), 384)),
                  openssl_digest("SHA3-384", bytes, 48));
        // 1600 is the output size in bits. Its 200 bytes exceed the rate of 168, so a second block
        // has to be squeezed.
        EXPECT_EQ(output_of(200, std::bind_front(shake_file_hash, path.c_str(), 1600, 256)),
                  openssl_shake(256, bytes, 200));
        // A capacity of 8 bits leaves a rate of 1592 bits, or 199 bytes. OpenSSL offers no such
        // function, so the plain sponge gives the answer, with SHAKE's suffix 0x1F.
        EXPECT_EQ(output_of(9, std::bind_front(shake_file_hash, path.c_str(), 72, 8)),
                  plain_sponge(199, bytes, 0x1F, 9));
    }
}

/// Expects `verify` to accept `tag`, and to refuse it with its first or last byte changed.
void expect_only(const Bytes& tag,
                 const std::function<crypto_status(const std::uint8_t*)>& verify) {
    EXPECT_EQ(verify(tag.data()), 0);
    for (const std::size_t index : {std::size_t{0}, tag.size() - 1}) {
        // A fresh copy for each index, so the change to the first byte is gone when the last one
        // is tried.
        Bytes forged = tag;
        forged[index] ^= 0x80;
        EXPECT_EQ(verify(forged.data()), -1007);
    }
}

TEST(Sha3, HmacAgreesWithOpenSslForKeysAroundTheBlockSize) {
    const Bytes text = seeded_bytes(300, 2);
    for (const int bits : {224, 256, 384, 512}) {
        // HMAC's block is the rate of the hash: 200 bytes less twice the digest, so 144 for 224
        // bits and 72 for 512.
        const int block = 200 - bits / 4;
        for (const int length : {0, block - 1, block, block + 1}) {
            const Bytes key = seeded_bytes(length);
            // Binds the arguments that both routines share. The pointer left open is the output
            // for one and the tag for the other. Text and key are bound as raw pointers, so they
            // must outlive the result.
            const auto with_arguments = [&](auto routine) {
                return std::bind_front(routine, text.data(), text.size(), key.data(), key.size(),
                                       bits);
            };
            const Bytes expected = openssl_hmac(sha3_name(bits), key, text);
            EXPECT_EQ(output_of(bits / 8, with_arguments(hmac_sha3)), expected);
            expect_only(expected, with_arguments(hmac_sha3_verify));
        }
    }
}

/// RFC 2104 over OpenSSL's SHAKE, with blocks of 168 bytes.
Bytes plain_shake_hmac(int version, Bytes key, Bytes text, std::size_t size) {
    // The hash of a long key is as long as the requested output. If that is 5 bytes, the next line
    // adds 163 zeros; if it is 500, the next line cuts the hashed key to 168.
    if (key.size() > 168) key = openssl_shake(version, key, size);
    key.resize(168);
    // The first pass hashes the inner pad and the message, and the second hashes the outer pad and
    // the first result, so the order of the two pads matters.
    for (const std::uint8_t pad : {0x36, 0x5C}) {
        Bytes input = key;
        for (std::uint8_t& byte : input) byte ^= pad;
        input.insert(input.end(), text.begin(), text.end());
        // The inner hash also has the size of the final output, so a request for 500 bytes feeds
        // 500 bytes into the outer pass.
        text = openssl_shake(version, input, size);
    }
    return text;
}

TEST(Sha3, ShakeHmacKeepsOneBlockSizeAndCutsAHashedKeyToIt) {
    const Bytes text = seeded_bytes(50, 2);
    for (const int version : {256, 512}) {
        // 137 is above SHAKE256's rate of 136 but below 168. If the block followed the rate, this
        // key would be hashed; here it must only be padded.
        for (const int length : {0, 137, 168, 169}) {
            for (const int size : {5, 168, 169, 500}) {
                const Bytes key = seeded_bytes(length);
                const auto with_arguments = [&](auto routine) {
                    return std::bind_front(routine, text.data(), text.size(), key.data(),
                                           key.size(), 8 * size, version);
                };
                const Bytes expected = plain_shake_hmac(version, key, text, size);
                EXPECT_EQ(output_of(size, with_arguments(hmac_shake)), expected);
                expect_only(expected, with_arguments(hmac_shake_verify));
            }
        }
    }
}

TEST(Sha3, RefusesBadArgumentsAndWritesNothing) {
    using std::bind_front;
    const TemporaryFolder folder;
    const std::string missing = folder / "missing";
    const std::uint8_t byte = 0;
    // Some rows have two grounds for refusal and so settle the order: a null path is reported
    // before a bad size, and a bad size before a file that cannot be opened. An output of 0 bits
    // is no error and returns 0.
    const std::pair<Routine, crypto_status> cases[] = {
        {bind_front(sha3_hash, &byte, 1, 160), -1004},
        {bind_front(shake_hash, &byte, 1, 256, 384), -1005},
        {bind_front(shake_hash, &byte, 1, -8, 256), -1004},
        {bind_front(shake_hash, &byte, 1, 0, 256), 0},
        {bind_front(sha3_file_hash, nullptr, 160), -1001},
        {bind_front(sha3_file_hash, missing.c_str(), 160), -1004},
        {bind_front(sha3_file_hash, missing.c_str(), 256), -1003},
        {bind_front(sha3_file_hash, folder.path().c_str(), 256), -1003},
        // On Linux this file opens, and then fails to read.
        {bind_front(sha3_file_hash, "/proc/self/mem", 256), -1003},
        {bind_front(shake_file_hash, nullptr, 256, 256), -1001},
        {bind_front(shake_file_hash, missing.c_str(), -8, 256), -1004},
        {bind_front(shake_file_hash, missing.c_str(), 256, 260), -1006},
        {bind_front(shake_file_hash, missing.c_str(), 256, 1600), -1006},
        {bind_front(shake_file_hash, missing.c_str(), 256, -8), -1006},
        {bind_front(hmac_sha3, &byte, 1, &byte, 1, 1000), -1004},
        {bind_front(hmac_sha3_verify, &byte, 1, &byte, 1, -256), -1004},
        {bind_front(hmac_shake, &byte, 1, &byte, 1, 256, 128), -1005},
        {bind_front(hmac_shake, &byte, 1, &byte, 1, -8, 256), -1004},
        {bind_front(hmac_shake_verify, &byte, 1, &byte, 1, 256, 128), -1005},
        {bind_front(hmac_shake_verify, &byte, 1, &byte, 1, -8, 256), -1004},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The row number identifies the case, since a bound call has no readable form to print.
        EXPECT_EQ(refusal_of(cases[i].first), cases[i].second) << "row " << i;
    }
}

}  // namespace
}  // namespace vexlo::test
