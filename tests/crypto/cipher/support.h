#pragma once

#include <functional>

#include <gmock/gmock.h>

#include "crypto/base/MiscObj.h"
#include "tests/support/KernelTest.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/data.h"

namespace vexlo::test {

/// Around a block, a kernel's group of blocks and the chunk, with and without an IV in front.
inline constexpr std::size_t telling_sizes[] = {
    0, 1, 15, 16, 17, 64, 65, 129, 1023, 3073, 159'983, 159'999, 160'000, 160'001, 320'000};

/// A key or IV as the components take it.
inline Text as_text(ByteView bytes) {
    return bytes_to_text(bytes, TUnicode::noUni);
}

inline Bytes as_bytes(ByteView bytes) {
    return {bytes.begin(), bytes.end()};
}

inline Bytes joined(Bytes front, ByteView back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

template <class Component>
Bytes encrypted(Component& component, ByteView plain) {
    TMemoryStream source(plain);
    TMemoryStream destination;
    component.EncryptStream(source, destination);
    return as_bytes(destination.Memory());
}

template <class Component>
Bytes decrypted(Component& component, ByteView ciphertext) {
    TMemoryStream source(ciphertext);
    TMemoryStream destination;
    component.DecryptStream(source, destination);
    return as_bytes(destination.Memory());
}

/// Holds nothing, but claims a size.
class HugeStream : public TMemoryStream {
public:
    explicit HugeStream(std::uint64_t size) : size_(size) {}
    std::uint64_t Size() const override { return size_; }

private:
    std::uint64_t size_;
};

}  // namespace vexlo::test
