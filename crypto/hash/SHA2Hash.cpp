/*
 * Connects the SHA-2 routines to the shared hash component. Each override passes on the current
 * `hashSizeBits`, and the base class does the text conversion and output encoding.
 */
#include "crypto/hash/SHA2Hash.h"

#include "crypto/hash/sha2.h"

namespace vexlo {

TSHA2Hash::TSHA2Hash(int bits, TConvertType format, TUnicode uni) : THashComponent(format, uni) {
    // Must run here rather than in the base constructor, where the virtual `CheckSize` is still
    // pure.
    SetHashSizeBits(bits);
}

void TSHA2Hash::CheckSize(int bits) const {
    if (bits != 256 && bits != 384 && bits != 512) {
        throw Exception("Incorrect size of the hash, must be 256, 384 or 512");
    }
}

crypto_status TSHA2Hash::DigestOf(ByteView message, ByteSpan output) const {
    return sha2_hash(message.data(), message.size(), hashSizeBits(), output.data());
}

crypto_status TSHA2Hash::DigestOf(TStream& stream, ByteSpan output) {
    // `Digest` takes its core by value, so it works on a copy of the const one given here.
    return with_sha2(hashSizeBits(), [&](const auto& core) {
        Digest(core, stream, core.block_size, output);
        return status::ok;
    });
}

crypto_status TSHA2Hash::MacOf(ByteView message, ByteView key, ByteSpan output) const {
    return hmac_sha2(message.data(), message.size(), key.data(), key.size(), hashSizeBits(),
                     output.data());
}

}  // namespace vexlo
