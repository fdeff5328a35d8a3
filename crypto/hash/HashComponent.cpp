#include "crypto/hash/HashComponent.h"

#include <algorithm>

#include "crypto/base/codecs.h"
#include "crypto/base/masks.h"
#include "crypto/base/text.h"
#include "crypto/files/FileStream.h"

namespace vexlo {

void THashComponent::SetHashSizeBits(int bits) {
    CheckSize(bits);
    FHashSizeBits = bits;
}

Text THashComponent::Hash(TextView text) const {
    return Result([&](ByteSpan output) { return DigestOf(text_to_bytes(text, FUni), output); });
}

Text THashComponent::HashStream(TStream& stream) {
    stream.SetPosition(0);
    SetProgress(0);
    return Result([&](ByteSpan output) { return DigestOf(stream, output); });
}

Text THashComponent::HashFile(const std::filesystem::path& path) {
    TFileStream file(path);
    return HashStream(file);
}

Text THashComponent::HMAC(TextView text, TextView key) const {
    return encode(Mac(text, key), FOutputFormat);
}

crypto_status THashComponent::VerifyHMAC(TextView text, TextView key, TextView tag) const {
    const SecretBytes mac = Mac(text, key);
    // A format that `HMAC` would refuse is still refused here; a tag that is not even text of it
    // is just another wrong tag.
    static_cast<void>(encoded_length(mac.size(), FOutputFormat));
    SecretBytes given;
    try {
        given = decode(tag, FOutputFormat);
    } catch (const EZeduduVere&) {
        return MismatchCode();
    }
    if (given.size() > mac.size()) given.resize(mac.size());
    return ct::equal(mac, given) ? status::ok : MismatchCode();
}

Text THashComponent::Result(const std::function<crypto_status(ByteSpan)>& compute) const {
    SecretBytes output(FHashSizeBits / 8);
    raise_on_failure(compute(output));
    return encode(output, FOutputFormat);
}

SecretBytes THashComponent::Mac(TextView text, TextView key) const {
    const SecretBytes message = text_to_bytes(text, FUni);
    SecretBytes mac(FHashSizeBits / 8);
    raise_on_failure(MacOf(message, text_to_bytes(key, TUnicode::noUni), mac));
    return mac;
}

std::size_t THashComponent::ChunkSize(std::uint64_t stream_size, std::size_t step) {
    // Few reads, into a buffer that stays in the cache. A chunk of at most a hundredth of the
    // stream skips no percentage.
    constexpr std::uint64_t largest = 128 << 10;
    return std::max<std::size_t>(std::min(stream_size / 100, largest) / step, 1) * step;
}

}  // namespace vexlo
