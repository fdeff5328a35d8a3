#pragma once

#include <filesystem>

#include "crypto/base/Stream.h"

namespace vexlo {

/// An open file. Failures raise `EFileError`. To write a file, use `FileReplacement`.
class TFileStream : public TStream {
public:
    /// Opens `path` for reading.
    explicit TFileStream(const std::filesystem::path& path);
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    ~TFileStream() override;

    std::size_t Read(ByteSpan buffer) override;
    void Write(ByteView bytes) override;
    std::uint64_t Size() const override;
    std::uint64_t Position() const override { return position_; }
    void SetPosition(std::uint64_t position) override;

    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

protected:
    /// Takes over `descriptor`, which may still be -1. `path` names the file in messages.
    TFileStream(std::filesystem::path path, int descriptor);

    std::filesystem::path path_;
    int descriptor_;

private:
    std::uint64_t position_ = 0;
};

/// Whether two paths lead to one file, by any spelling or link, or would once it is created.
[[nodiscard]] bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace vexlo
