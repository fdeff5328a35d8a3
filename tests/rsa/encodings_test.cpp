// Blocks that no honest peer would make. entries_test.cpp has the well-formed ones from OpenSSL.

#include <algorithm>

#include "tests/rsa/ScriptedRandom.h"
#include "tests/rsa/keys.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

using Encodings = ScriptedRandom;

constexpr unsigned keybits = 1024;
constexpr unsigned k = keybits / 8;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Blocks here are written as in RFC 8017, most significant byte first.
bn_number number_of(const Bytes& block) {
    return number(from_little_endian(reversed(block)));
}

Bytes block_of(const bn_number& x) {
    return reversed(little_endian(value_of(x), k));
}

/// `target` under MGF1 of `seed`, with OpenSSL's hashes.
Bytes masked(Bytes target, const Bytes& seed, hash_id hash = hash_sha256) {
    Bytes mask;
    for (std::uint8_t counter = 0; mask.size() < target.size(); ++counter) {
        mask = mask + openssl_digest(hash, seed + Bytes{0, 0, 0, counter});
    }
    std::ranges::transform(target, mask, target.begin(), std::bit_xor());
    return target;
}

Bytes oaep_block(const Bytes& db, const Bytes& seed = Bytes(32, 7)) {
    const Bytes masked_db = masked(db, seed);
    return Bytes{0} + masked(seed, masked_db) + masked_db;
}

Bytes pss_block(const Bytes& ps_and_separator, const Bytes& salt, const Bytes& message) {
    const Bytes h =
        openssl_digest(hash_sha256, Bytes(8) + openssl_digest(hash_sha256, message) + salt);
    Bytes block = masked(ps_and_separator + salt, h) + h + Bytes{0xBC};
    block[0] &= 0x7F;
    return block;
}

TEST_F(Encodings, Mgf1WorksOnReversedCells) {
    const Bytes seed_bytes = seeded_bytes(45);
    octet_string seed;
    ASSERT_EQ(octets_from_bytes(seed_bytes.data(), &seed, 45), status::ok);
    for (const hash_id hash : {0, 1, 2, 3, 9}) {
        for (const std::uint32_t length : {0, 20, 95, 491}) {
            octet_string mask;
            mask.cells[length] = 0x55;
            ASSERT_EQ(mgf1_generate_mask(seed, length, &mask, hash), status::ok);
            Bytes out(length + 1, 0xAA);
            ASSERT_EQ(octets_to_bytes(mask, out.data()), status::ok);
            EXPECT_EQ(out,
                      reversed(masked(Bytes(length), reversed(seed_bytes), std::min(hash, 3))) +
                          Bytes{0});
            EXPECT_EQ(mask.cells[length], 0x55);
        }
    }
    EXPECT_EQ(octets_from_bytes(seed_bytes.data(), &seed, 3), status::ok);
    EXPECT_EQ(seed.length, 45U);
    EXPECT_EQ(octets_from_bytes(seed_bytes.data(), &seed, 1101), status::rsa_bad_length);
    EXPECT_EQ(mgf1_generate_mask(seed, 1101, &seed, hash_sha1), status::rsa_bad_length);
}

TEST_F(Encodings, V15PaddingHoldsNoZero) {
    const Bytes message = seeded_bytes(k - 11);
    script_ = {1, 0, 2, 3, 0, 4, 5, 6, 0, 7, 0, 8};
    bn_number encoded;
    ASSERT_EQ(pkcs1_eme_v15_encode(message.data(), k - 11, &encoded, keybits), status::ok);
    EXPECT_EQ(block_of(encoded), from_hex("0002 0102030405060708 00") + reversed(message));
}

TEST_F(Encodings, V15DecodingRefusesMalformedBlocks) {
    const auto decoded = [](const Bytes& block, crypto_status expected) {
        Bytes out(k + 1, 0xAA);
        EXPECT_EQ(pkcs1_eme_v15_decode(number_of(block), out.data(), keybits), expected)
            << to_hex(block);
        return out;
    };
    const Bytes tail = Bytes{0, 0, 5} + Bytes(k - 13, 6);
    const Bytes good = Bytes{0, 2} + Bytes(8, 9) + tail;
    EXPECT_EQ(decoded(good, status::ok), Bytes(k - 13, 6) + Bytes{5} + Bytes(13));
    EXPECT_EQ(decoded(Bytes{0, 2} + Bytes(k - 3, 9) + Bytes{0}, status::ok), Bytes(k + 1));

    const Bytes malformed[] = {
        Bytes{1, 2} + Bytes(8, 9) + tail,
        Bytes{0, 1} + Bytes(8, 9) + tail,
        Bytes{0, 2} + Bytes(7, 9) + Bytes{0} + tail,  // Seven bytes of padding.
        Bytes{0, 2} + Bytes(k - 2, 9),                // No separator.
        Bytes(good.begin(), good.end() - 4),          // A whole digit of leading zeros.
        Bytes{1} + good,
        Bytes{0},
    };
    for (const Bytes& block : malformed) EXPECT_EQ(decoded(block, -314), Bytes(k + 1));
}

TEST_F(Encodings, OaepDecodingRefusesMalformedBlocks) {
    const auto decoded = [](const Bytes& block, crypto_status expected) {
        Bytes out(k - 65, 0xAA);
        EXPECT_EQ(oaep_decode(number_of(block), out.data(), "", keybits, hash_sha256), expected)
            << to_hex(block);
        return out;
    };
    const Bytes l_hash = openssl_digest(hash_sha256, {});
    const Bytes db = l_hash + Bytes(k - 69) + Bytes{1, 0, 1, 7};
    EXPECT_EQ(decoded(oaep_block(db), status::ok), (Bytes{7, 1, 0, 0} + Bytes(k - 69, 0xAA)));

    const Bytes nothing = Bytes{0} + Bytes(k - 66, 0xAA);
    // One wrong byte, anywhere in lHash, PS or the separator.
    for (std::size_t i = 0; i < db.size() - 3; ++i) {
        Bytes wrong = db;
        wrong[i] ^= 0x02;
        ASSERT_EQ(decoded(oaep_block(wrong), -314), nothing) << i;
    }
    Bytes leading_one = oaep_block(db);
    leading_one[0] = 1;
    for (const Bytes& block :
         {leading_one, Bytes{1} + oaep_block(db), oaep_block(l_hash + Bytes(k - 65)), Bytes{0}}) {
        EXPECT_EQ(decoded(block, -314), nothing);
    }
}

TEST_F(Encodings, PssVerificationChecksEveryByte) {
    const Bytes message = {'m'};
    const auto verdict = [&](const Bytes& block) {
        return pss_verify(message.data(), 1, number_of(block), keybits - 1, hash_sha256, 20);
    };
    const Bytes good = pss_block(Bytes(k - 54) + Bytes{1}, seeded_bytes(20), message);
    EXPECT_EQ(verdict(good), status::ok);
    EXPECT_EQ(verdict(Bytes{1} + good), -316);
    for (std::size_t i = 0; i < k; ++i) {
        for (const int bit : {0x01, 0x80}) {
            Bytes wrong = good;
            wrong[i] ^= bit;
            ASSERT_EQ(verdict(wrong), -316) << i;
        }
    }
}

TEST_F(Encodings, V15VerificationChecksEveryByte) {
    const std::uint8_t message[] = {'m'};
    bn_number encoded;
    ASSERT_EQ(pkcs1_emsa_v15_encode(message, 1, k, &encoded, hash_sha512), status::ok);
    EXPECT_EQ(pkcs1_emsa_v15_verify(message, 1, encoded, k, hash_sha512), status::ok);
    for (unsigned i = 0; i <= k; ++i) {
        const bn_number wrong = number(value_of(encoded) ^ two_to(8 * i));
        ASSERT_EQ(pkcs1_emsa_v15_verify(message, 1, wrong, k, hash_sha512), -316) << i;
    }
}

TEST_F(Encodings, TheSeedAndTheSaltAreDrawnWithTheTopBitSet) {
    const Bytes message = {'m'};
    bn_number encoded;
    script_.assign(255, 0);
    script_.front() = 1;
    ASSERT_EQ(oaep_encode(message.data(), 1, &encoded, "", keybits, hash_sha256), status::ok);
    const Bytes db = openssl_digest(hash_sha256, {}) + Bytes(k - 67) + Bytes{1} + message;
    EXPECT_EQ(block_of(encoded), oaep_block(db, Bytes{0x80} + Bytes(30) + Bytes{1}));

    script_.assign(159, 0);
    script_.front() = 1;
    ASSERT_EQ(pss_encode(message.data(), 1, keybits - 1, &encoded, hash_sha256, 20), status::ok);
    EXPECT_EQ(block_of(encoded),
              pss_block(Bytes(k - 54) + Bytes{1}, Bytes{0x80} + Bytes(18) + Bytes{1}, message));
}

TEST_F(Encodings, AFailureLeavesTheNumberUntouched) {
    const std::uint8_t m[] = {'m'};
    bn_number out = dirty();
    failing_read_ = 0;
    EXPECT_EQ(pkcs1_eme_v15_encode(m, 1, &out, keybits), -12);
    Restart();
    EXPECT_EQ(oaep_encode(m, 1, &out, "", keybits, hash_sha256), -12);
    Restart();
    EXPECT_EQ(pss_encode(m, 1, keybits - 1, &out, hash_sha256, 20), -12);

    // Lengths that would wrap around, or overrun a block.
    EXPECT_EQ(pkcs1_eme_v15_encode(m, UINT32_MAX, &out, keybits), -326);
    EXPECT_EQ(oaep_encode(m, UINT32_MAX, &out, "", keybits, hash_sha256), -327);
    EXPECT_EQ(pss_encode(m, 1, keybits - 1, &out, hash_sha256, UINT32_MAX), -315);
    EXPECT_EQ(pkcs1_eme_v15_encode(m, 1, &out, 8712), status::rsa_bad_length);
    EXPECT_EQ(oaep_encode(m, 1, &out, "", 8712, hash_sha256), status::rsa_bad_length);
    EXPECT_EQ(pss_encode(m, 1, UINT32_MAX, &out, hash_sha256, 20), status::rsa_bad_length);
    EXPECT_EQ(pkcs1_emsa_v15_encode(m, 1, 93, &out, hash_sha512), status::rsa_bad_length);
    EXPECT_EQ(out, dirty());
}

}  // namespace
}  // namespace vexlo::test
