/*
 * Checks SHA-1, SHA-2 and HMAC against published digests and against OpenSSL. The parameterized
 * tests repeat their checks for several sets of processor features, and small adapters bring the
 * routines to one shape: a bit width and views in, bytes out. Other tests drive the layers
 * underneath, with a block padded by hand, an incremental core fed in pieces, and a fake
 * compression function that exposes the message length. The rest covers files, tag checks and
 * refused calls, where the order in which arguments are checked is part of what is expected.
 */
#include <gtest/gtest.h>

#include "crypto/hash/HashObj.h"
#include "tests/crypto/hash/peer.h"
#include "tests/support/KernelTest.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

// The name under which OpenSSL is asked for the same digest. 160 is the one width that belongs to
// SHA-1; 256 gives "SHA256".
std::string name_of(unsigned bits) {
    return bits == 160 ? "SHA1" : "SHA" + std::to_string(bits);
}

// Picks the routine by width and returns the digest as bytes, 20 of them for 160 bits. SHA-1 has
// its own branch because its routine takes no width.
Bytes digest_of(unsigned bits, ByteView message) {
    return output_of(bits / 8, [&](auto* out) {
        return bits == 160 ? sha1_hash(message.data(), message.size(), out)
                           : sha2_hash(message.data(), message.size(), bits, out);
    });
}

// The key comes first here but the message comes first in the routine. Both are a pointer and a
// length, so the compiler would not notice if they were swapped.
Bytes hmac_of(unsigned bits, ByteView key, ByteView message) {
    return output_of(bits / 8, [&](auto* out) {
        return hmac_sha2(message.data(), message.size(), key.data(), key.size(), bits, out);
    });
}

class Sha2Kernel : public KernelTest {};
// Each TEST_P of this suite runs once per feature set against the same expected values, so a new
// test that concerns the kernels has to be a TEST_P too.
INSTANTIATE_TEST_SUITE_P(, Sha2Kernel,
                         testing::Values(Kernel{"portable", cpu::none},
                                         Kernel{"sha_instructions", cpu::sha1 | cpu::sha256},
                                         Kernel{"avx2", cpu::avx2 | cpu::bmi2}),
                         KernelTest::Name);

TEST_P(Sha2Kernel, GivesTheExamplesOfFips180) {
    // These 56 bytes leave no room in a 64-byte block for the 0x80 marker and the 8-byte length
    // (56 + 1 + 8 = 65), so the padding spills into a second block.
    const char* two_short_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    // The same edge for blocks of 128 bytes, whose length field takes 16: 112 + 1 + 16 = 129.
    const char* two_long_blocks =
        "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
        "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
    const std::tuple<unsigned, const char*, const char*> examples[] = {
        {160, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {160, two_short_blocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {256, two_short_blocks, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {384, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
         "8086072ba1e7cc2358baeca134c825a7"},
        {384, two_long_blocks,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712"
         "fcc7c71a557e2db966c3e9fa91746039"},
        {512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {512, two_long_blocks,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    };
    for (const auto& [bits, message, digest] : examples) {
        EXPECT_EQ(to_hex(digest_of(bits, bytes_of(message))), digest);
    }
}

TEST_P(Sha2Kernel, GivesTheHmacsOfRfc4231) {
    const Bytes jefe = bytes_of("Jefe");
    // Longer than both block sizes, 64 and 128 bytes, so at each width the key is hashed before
    // use. The 4-byte key above takes the other path and is filled up with zeros.
    const Bytes long_key(131, 0xAA);
    const Bytes question = bytes_of("what do ya want for nothing?");
    const Bytes advice = bytes_of("Test Using Larger Than Block-Size Key - Hash Key First");
    const std::tuple<unsigned, ByteView, ByteView, const char*> cases[] = {
        {256, jefe, question, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {384, jefe, question,
         "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e"
         "8e2240ca5e69e2c78b3239ecfab21649"},
        {512, jefe, question,
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
         "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
        {256, long_key, advice, "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {384, long_key, advice,
         "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c6"
         "0c2ef6ab4030fe8296248df163f44952"},
        {512, long_key, advice,
         "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
         "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598"},
    };
    for (const auto& [bits, key, message, mac] : cases)
        EXPECT_EQ(to_hex(hmac_of(bits, key, message)), mac);
}

TEST_P(Sha2Kernel, AgreesWithOpenSslAtEveryLengthOfFourBlocks) {
    // Four blocks of 128 bytes are 512, and the 8 extra bytes carry the lengths, 0 to 519, past
    // that boundary.
    const Bytes noise = seeded_bytes(520);
    for (const unsigned bits : {160, 256, 384, 512}) {
        for (std::size_t length = 0; length < noise.size(); ++length) {
            const ByteView message = ByteView(noise).last(length);  // Every alignment, too.
            // ASSERT ends the test at the first difference, so the output names the shortest
            // failing length instead of hundreds of them.
            ASSERT_EQ(digest_of(bits, message), openssl_digest(name_of(bits), message, bits / 8))
                << bits << " bits, length " << length;
        }
    }
}

/// Pads "abc" by hand and runs it through `compress`, with a table from `init_k`.
template <class Word, std::size_t Rounds>
Bytes compressed_abc(std::array<Word, 8> state, void (*init_k)(Word*),
                     void (*compress)(const std::uint8_t*, const Word*, Word*)) {
    std::array<std::uint8_t, 16 * sizeof(Word)> block{'a', 'b', 'c', 0x80};
    // The length field counts bits and is big-endian: 3 bytes are 24 bits, which fit in its last
    // byte. The bytes between the marker and this one are zero from the initializer.
    block.back() = 24;
    std::array<Word, Rounds> k{};
    init_k(k.data());
    // Works on the parameter's own copy of the state, so the shared initial constants stay
    // unchanged for the next caller.
    compress(block.data(), k.data(), state.data());
    Bytes digest(sizeof state);
    for (std::size_t i = 0; i < state.size(); ++i) store_be(state[i], &digest[i * sizeof(Word)]);
    return digest;
}

TEST_P(Sha2Kernel, CompressesABlockThatTheCallerPadded) {
    using Long = std::uint64_t;
    const Bytes abc = bytes_of("abc");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((compressed_abc<std::uint32_t, 64>(sha2::initial256, sha256_init_k, sha256_compress)),
              output_of(32, [&](auto* out) { return sha256_hash(abc.data(), 3, out); }));
    EXPECT_EQ((compressed_abc<Long, 80>(sha2::initial512, sha512_init_k, sha512_compress)),
              output_of(64, [&](auto* out) { return sha512_hash(abc.data(), 3, out); }));

    // SHA-384 uses the round constants of SHA-512. It differs in its initial state and in keeping
    // only the first 48 of the 64 state bytes, hence the cut below.
    Bytes state = compressed_abc<Long, 80>(sha2::initial384, sha512_init_k, sha384_compress);
    state.resize(48);
    EXPECT_EQ(state, output_of(48, [&](auto* out) { return sha384_hash(abc.data(), 3, out); }));
}

TEST(Sha2, NamesItsFunctionsAndConstantsByWidth) {
    // A single bit shows each rotation and shift.
    EXPECT_EQ(sha256_big_sigma0(1U << 31), 1U << 29 | 1U << 18 | 1U << 9);
    EXPECT_EQ(sha256_big_sigma1(1U << 31), 1U << 25 | 1U << 20 | 1U << 6);
    // Bit 0 tells a shift from a rotation: rotating right by 7 and 18 moves it to bits 25 and 14,
    // while the shift by 3 drops it and adds no third term.
    EXPECT_EQ(sha256_small_sigma0(1), 1U << 25 | 1U << 14);
    EXPECT_EQ(sha256_small_sigma1(1), 1U << 15 | 1U << 13);
    EXPECT_EQ(sha512_big_sigma0(1), 1ULL << 36 | 1ULL << 30 | 1ULL << 25);
    EXPECT_EQ(sha512_big_sigma1(1), 1ULL << 50 | 1ULL << 46 | 1ULL << 23);
    EXPECT_EQ(sha512_small_sigma0(1), 1ULL << 63 | 1ULL << 56);
    EXPECT_EQ(sha512_small_sigma1(1), 1ULL << 45 | 1ULL << 3);
    // Bit by bit, the inputs run through all eight combinations, so the result is a whole truth
    // table. Ch takes the second input where the first is 1 (0xC0) and the third where it is 0
    // (0x0A), which makes 0xCA.
    EXPECT_EQ(sha512_ch(0xF0, 0xCC, 0xAA), 0xCAU);
    EXPECT_EQ(sha512_maj(0xF0, 0xCC, 0xAA), 0xE8U);

    std::array<std::uint32_t, 80> k{};
    sha1_init_k(k.data());
    // SHA-1 changes its constant every 20 rounds. Indexes 19 and 20 lie on either side of the
    // first change, and 59 and 79 end the third and fourth ranges.
    EXPECT_EQ((std::array{k[19], k[20], k[59], k[79]}),
              (std::array<std::uint32_t, 4>{0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6}));
}

TEST(Sha2, TakesAMessageInPiecesOfAnySize) {
    const Bytes message = seeded_bytes(700);
    const Bytes expected = openssl_digest("SHA256", message, 32);
    for (std::size_t piece = 1; piece <= 200; ++piece) {
        Sha256 core;
        for (std::size_t done = 0; done < message.size(); done += piece) {
            // The last piece is cut to what is left: pieces of 200 arrive as 200, 200, 200 and 100
            // bytes.
            core.Update(ByteView(message).subspan(done, std::min(piece, message.size() - done)));
            // An empty piece between two others must not disturb the bytes or the count held so
            // far.
            core.Update({});
        }
        Bytes digest(32);
        core.Finish(digest);
        ASSERT_EQ(digest, expected) << piece;
    }
}

/// Hashes nothing, and keeps the length field of the last block as its digest.
struct LengthField {
    static constexpr std::array<std::uint64_t, 2> initial_state{};
    static constexpr std::size_t digest_size = 16;
    static void Compress(std::uint64_t* state, ByteView blocks) {
        // Overwrites the state on every call instead of mixing into it, so what remains after
        // Finish is the end of the padded last block, where the length stands.
        state[0] = load_be<std::uint64_t>(blocks.last(16).data());
        state[1] = load_be<std::uint64_t>(blocks.last(8).data());
    }
};

TEST(Sha2, CountsBeyondFourGibibytes) {
    const Bytes mebibyte(1 << 20);
    BlockHash<LengthField> core;
    // 4608 MiB and 3 bytes make 0x900000018 bits. A byte count kept in 32 bits would wrap at 4 GiB
    // and give 0x100000018.
    for (int i = 0; i < 4096 + 512; ++i) core.Update(mebibyte);
    core.Update(bytes_of("abc"));
    Bytes field(core.digest_size);
    core.Finish(field);
    EXPECT_EQ(field, from_hex("0000000000000000 0000000900000018"));
}

TEST(Sha2, HmacAgreesWithOpenSslForKeysAroundTheBlockSize) {
    for (const unsigned bits : {256, 384, 512}) {
        // A key of up to one block is padded, and a longer one is hashed first. That switch comes
        // after 64 bytes for SHA-256 and after 128 for the others, so both sides of each are
        // listed.
        for (const std::size_t length : {0, 1, 63, 64, 65, 127, 128, 129}) {
            const Bytes key = seeded_bytes(length);
            const Bytes message = seeded_bytes(2 * length, 2);
            EXPECT_EQ(hmac_of(bits, key, message), openssl_hmac(name_of(bits), key, message))
                << bits << " bits, key of " << length;
        }
    }
}

TEST(Sha2, HmacCheckNoticesEveryByteOfTheTag) {
    const Bytes text = bytes_of("key and message");
    for (const unsigned bits : {256, 384, 512}) {
        Bytes tag = openssl_hmac(name_of(bits), ByteView(text).first(3), text);
        const auto verify = [&] {
            return hmac_sha2_verify(text.data(), text.size(), text.data(), 3, bits, tag.data());
        };
        EXPECT_EQ(verify(), 0);
        for (std::uint8_t& byte : tag) {
            // Flips one bit in place, which the lambda sees through its reference. The second flip
            // restores the byte, so one byte at a time differs.
            byte ^= 1;
            EXPECT_EQ(verify(), -106);
            byte ^= 1;
        }
    }
}

TEST(Sha2, HashesFiles) {
    const TemporaryFolder folder;
    const std::string path = folder / "file";
    for (const std::size_t length : {0, 56, 32'768, 70'001}) {
        const Bytes bytes = seeded_bytes(length);
        write_file(path, bytes);
        for (const auto& [bits, routine] : {std::pair{256, &sha256_hash_file},
                                            {384, &sha384_hash_file},
                                            {512, &sha512_hash_file}}) {
            const Routine hash = std::bind_front(routine, path.c_str());
            EXPECT_EQ(output_of(bits / 8, hash), openssl_digest(name_of(bits), bytes, bits / 8));
        }
    }
}

TEST(Sha2, RefusesBadArgumentsAndWritesNothing) {
    const TemporaryFolder folder;
    const std::string missing = folder / "missing";
    const std::uint8_t in[64] = {};
    // The null message and the width 224 are both grounds for refusal; the status shows that the
    // pointer is checked first.
    EXPECT_EQ(refusal_of([&](auto* out) { return sha2_hash(nullptr, 0, 224, out); }), -101);
    EXPECT_EQ(sha2_hash(in, 1, 256, nullptr), -101);
    EXPECT_EQ(refusal_of([&](auto* out) { return sha2_hash(in, 1, 224, out); }), -104);
    // The file does not exist either, yet the width is what gets reported, so it is checked before
    // the file is opened.
    EXPECT_EQ(refusal_of([&](auto* out) { return sha2_hash_file(missing.c_str(), 128, out); }),
              -104);
    EXPECT_EQ(refusal_of(std::bind_front(sha256_hash_file, missing.c_str())), -103);
    EXPECT_EQ(refusal_of(std::bind_front(sha512_hash_file, folder.path().c_str())), -103);
    EXPECT_EQ(refusal_of([&](auto* out) { return hmac_sha2(in, 1, nullptr, 65, 256, out); }), -101);
    EXPECT_EQ(hmac_sha2(in, 1, in, 1, 256, nullptr), -101);
    // Here the order is the reverse of the plain hash: the width is reported ahead of the null
    // output.
    EXPECT_EQ(hmac_sha2(in, 1, in, 1, 300, nullptr), -104);
    EXPECT_EQ(hmac_sha2_verify(in, 1, in, 1, 1024, in), -104);
}

}  // namespace
}  // namespace vexlo::test
