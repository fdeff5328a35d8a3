/*
 * Implements the read loop shared by all streams, and a memory stream whose reads and writes
 * advance one common position.
 */
#include "crypto/base/Stream.h"

#include <algorithm>

namespace vexlo {

std::size_t TStream::Fill(ByteSpan buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const std::size_t count = Read(buffer.subspan(filled));
        if (count == 0) break;
        filled += count;
    }
    return filled;
}

std::size_t TMemoryStream::Read(ByteSpan buffer) {
    // Also keeps the subtraction below from wrapping when the position lies past the end.
    if (position_ >= bytes_.size()) return 0;
    const std::size_t count = std::min(buffer.size(), bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, count, buffer.data());
    position_ += count;
    return count;
}

void TMemoryStream::Write(ByteView bytes) {
    // Grows only if needed: 3 bytes written at position 3 of 4 give size 6.
    bytes_.resize(std::max(bytes_.size(), position_ + bytes.size()));
    std::copy(bytes.begin(), bytes.end(), bytes_.data() + position_);
    position_ += bytes.size();
}

}  // namespace vexlo
