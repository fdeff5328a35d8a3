#include "crypto/base/CryptBase.h"

namespace vexlo {

Text TCryptBase::Version() const {
    std::string version;
    for (int shift = 24; shift >= 0; shift -= 8) {
        version += std::to_string(GetVersionNr() >> shift & 0xFF);
        if (shift > 0) version += '.';
    }
    return {version.begin(), version.end()};
}

void TStreamComponent::SetProgress(int progress) {
    if (progress == FProgress) return;
    FProgress = progress;
    if (FOnChange) FOnChange(this);
}

void TStreamComponent::Pump(TStream& source, std::size_t chunk_size,
                            const std::function<void(ByteSpan)>& consume, int from, int to) {
    // The size only scales the progress: a file may grow, and some report no size at all.
    const std::uint64_t size = source.Size();
    SecretBytes buffer(chunk_size);

    SetProgress(from);
    for (;;) {
        const std::size_t count = source.Fill(buffer);
        consume({buffer.data(), count});
        if (count < chunk_size) break;
        if (const std::uint64_t done = source.Position(); done < size) {
            SetProgress(from + static_cast<int>(done * (to - from) / size));
        }
    }
    SetProgress(to);
}

}  // namespace vexlo
