#pragma once

#include "crypto/base/wipe.h"

namespace vexlo {

/// Bytes with a position. Every operation raises `Exception` when it fails.
class TStream {
public:
    virtual ~TStream() = default;

    /// Reads some bytes and gives their number. Only 0 means the end of the stream.
    [[nodiscard]] virtual std::size_t Read(ByteSpan buffer) = 0;
    /// Writes all of `bytes`.
    virtual void Write(ByteView bytes) = 0;

    [[nodiscard]] virtual std::uint64_t Size() const = 0;
    [[nodiscard]] virtual std::uint64_t Position() const = 0;
    virtual void SetPosition(std::uint64_t position) = 0;

    /// Reads until `buffer` is full or the stream ends, and gives the number of bytes read.
    [[nodiscard]] std::size_t Fill(ByteSpan buffer);
};

/// A stream in memory, which is wiped when it is given up.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(ByteView bytes) : bytes_(bytes.begin(), bytes.end()) {}

    std::size_t Read(ByteSpan buffer) override;
    void Write(ByteView bytes) override;
    std::uint64_t Size() const override { return bytes_.size(); }
    std::uint64_t Position() const override { return position_; }
    void SetPosition(std::uint64_t position) override { position_ = position; }

    /// All of the stream, whatever its position. Valid until the next `Write`.
    [[nodiscard]] ByteView Memory() const { return bytes_; }

private:
    SecretBytes bytes_;
    std::size_t position_ = 0;
};

}  // namespace vexlo
