/*
 * Turns a run-time hash number into a hash core type and carries out one whole digest with it. A
 * call builds a new core, feeds it and finishes it inside one lambda, so no state passes from one
 * digest to the next.
 */
#include "rsa/pkcs1/digests.h"

#include <algorithm>

#include "crypto/hash/sha1.h"
#include "crypto/hash/sha2.h"

namespace vexlo::pkcs1 {
namespace {

template <class Action>
auto with_core(hash_id hash, const Action& action) {
    switch (hash) {
        case hash_sha1: return action(Sha1());
        case hash_sha256: return action(Sha256());
        case hash_sha384: return action(Sha384());
        default: return action(Sha512());
    }
}

template <class Core>
Digest finish(Core& core) {
    Digest digest;
    digest.size = Core::digest_size;
    core.Finish({digest.bytes.data(), digest.size});
    return digest;
}

}  // namespace

std::size_t digest_size(hash_id hash) {
    return with_core(hash, [](auto core) { return decltype(core)::digest_size; });
}

Digest digest_of(hash_id hash, std::initializer_list<ByteView> pieces) {
    return with_core(hash, [&](auto core) {
        for (const ByteView piece : pieces) core.Update(piece);
        return finish(core);
    });
}

Digest digest_of_reversed(hash_id hash, ByteView message) {
    return with_core(hash, [&](auto core) {
        Wiped<std::array<std::uint8_t, 1024>> chunk;
        // Chunks are taken from the end of the message and reversed one by one, so 2,500 bytes go
        // in as 2499 to 1476, 1475 to 452 and 451 to 0. An empty message gives the digest of no
        // bytes.
        for (std::size_t left = message.size(); left > 0;) {
            const std::size_t count = std::min(left, chunk.size());
            left -= count;
            std::ranges::reverse_copy(message.subspan(left, count), chunk.begin());
            core.Update({chunk.data(), count});
        }
        return finish(core);
    });
}

}  // namespace vexlo::pkcs1
