/*
 * Connects SHA-3, SHAKE and the SP 800-185 functions to the shared hash component. `FType` decides
 * which family the inherited hashing and HMAC calls use, and which sizes `CheckSize` accepts;
 * `FVersion` matters only in `txof`. The customisable functions convert their texts to bytes first
 * and then go through `XofResult`, which checks the mode before anything is computed.
 */
#include "crypto/hash/SHA3Hash.h"

#include "crypto/base/text.h"
#include "crypto/hash/cshake.h"
#include "crypto/hash/sha3.h"

namespace vexlo {

TSHA3Hash::TSHA3Hash(int bits, TConvertType format, TUnicode uni) : THashComponent(format, uni) {
    SetHashSizeBits(bits);
}

TSHA3Hash::TSHA3Hash(int bits, TConvertType format, TUnicode uni, int version)
    : THashComponent(format, uni), FType(TSHA3Type::txof) {
    // `FType` is already `txof` here, so the size below is checked by the XOF rule: 128 bits pass,
    // though `tsha` would refuse them.
    SetVersion(version);
    SetHashSizeBits(bits);
}

void TSHA3Hash::SetVersion(int version) {
    if (!is_shake_version(version)) throw Exception("The version is incorrect, must be 256 or 512");
    FVersion = version;
}

Text TSHA3Hash::cSHAKEHash(TextView text, TextView salt) const {
    const SecretBytes message = text_to_bytes(text, Unicode());
    const SecretBytes custom = text_to_bytes(salt, Unicode());
    return XofResult([&](ByteSpan output) {
        return cshake_hash(message.data(), message.size(), hashSizeBits(), custom.data(),
                           custom.size(), output.data(), FVersion);
    });
}

Text TSHA3Hash::KMACHash(TextView key, TextView text, TextView salt) const {
    const SecretBytes message = text_to_bytes(text, Unicode());
    const SecretBytes custom = text_to_bytes(salt, Unicode());
    const SecretBytes secret = text_to_bytes(key, Unicode());
    return XofResult([&](ByteSpan output) {
        return kmac_hash(secret.data(), secret.size(), message.data(), message.size(),
                         hashSizeBits(), custom.data(), custom.size(), output.data(), FVersion);
    });
}

Text TSHA3Hash::TupleHash(const std::vector<Text>& texts, TextView salt) const {
    const std::size_t count = texts.size();
    // These buffers own the converted bytes, while `items` merely points into them. They must
    // therefore live until `tuple_hash` returns, and each pointer is taken only after its buffer
    // has been filled.
    std::vector<SecretBytes> buffers(count);
    std::vector<const std::uint8_t*> items(count);
    std::vector<std::uint64_t> lengths(count);
    for (std::size_t i = 0; i < count; ++i) {
        buffers[i] = text_to_bytes(texts[i], Unicode());
        items[i] = buffers[i].data();
        lengths[i] = buffers[i].size();
    }
    const SecretBytes custom = text_to_bytes(salt, Unicode());
    return XofResult([&](ByteSpan output) {
        return tuple_hash(items.data(), lengths.data(), count, hashSizeBits(), custom.data(),
                          custom.size(), output.data(), FVersion);
    });
}

Text TSHA3Hash::XofResult(const std::function<crypto_status(ByteSpan)>& compute) const {
    // Tested before `Result`, so in `tsha` no output buffer is made and `compute` never runs.
    if (!IsXof()) throw Exception("This function can only be used in txof mode");
    return Result(compute);
}

void TSHA3Hash::CheckSize(int bits) const {
    if (IsXof()) {
        // The remainder keeps the sign in C++: -3 fails here, but -8 leaves 0 and is caught by the
        // next test. Zero passes both and means an empty output.
        if (bits % 8 != 0) throw Exception("The SHA 3 XOF output length must be a multiple of 8!");
        if (bits < 0) throw Exception("The SHA 3 XOF output length must not be negative!");
    } else if (!is_sha3_size(bits)) {
        throw Exception("The size of the hash is incorrect, must be 224, 256, 384 or 512");
    }
}

crypto_status TSHA3Hash::DigestOf(ByteView message, ByteSpan output) const {
    const int bits = hashSizeBits();
    if (IsXof()) return shake_hash(message.data(), message.size(), bits, FVersion, output.data());
    return sha3_hash(message.data(), message.size(), bits, output.data());
}

crypto_status TSHA3Hash::DigestOf(TStream& stream, ByteSpan output) {
    constexpr std::size_t progress_step = 10'000;
    const int bits = hashSizeBits();
    // `SetType` does not recheck the size, so one set in `txof`, such as 128, can still be in
    // force in `tsha`. It has to be caught before `Sponge::Sha3` derives a rate from it.
    if (!IsXof() && !is_sha3_size(bits)) return status::sha3_bad_size;
    // SHAKE takes its capacity from the version, SHA-3 twice the digest size: version 256 gives
    // blocks of 168 bytes, a 256-bit digest blocks of 136. The progress step need not be a
    // multiple of either, as the sponge accepts pieces of any length.
    Digest(IsXof() ? Sponge::Shake(FVersion) : Sponge::Sha3(bits), stream, progress_step, output);
    return status::ok;
}

crypto_status TSHA3Hash::MacOf(ByteView message, ByteView key, ByteSpan output) const {
    const int bits = hashSizeBits();
    if (IsXof()) {
        return hmac_shake(message.data(), message.size(), key.data(), key.size(), bits, FVersion,
                          output.data());
    }
    return hmac_sha3(message.data(), message.size(), key.data(), key.size(), bits, output.data());
}

}  // namespace vexlo
