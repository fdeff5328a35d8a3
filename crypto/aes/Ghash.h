#pragma once

#include <array>

#include "crypto/aes/kernels/ghash_kernels.h"
#include "crypto/base/wipe.h"

namespace vexlo {

/// The hash of GCM (SP 800-38D, 6.4), on the best kernel that the processor has. Constant-time
/// wherever the processor's integer multiplication is.
class Ghash {
public:
    using Block = std::array<std::uint8_t, ghash::block_size>;

    explicit Ghash(const Block& key);

    /// Takes in `data`, filled up with zeros to whole blocks.
    void Update(ByteView data);

    [[nodiscard]] Wiped<Block> Value() const;

    /// For the kernels that hash as they encrypt, which advance the sum by whole blocks.
    [[nodiscard]] const ghash::Powers& KeyPowers() const { return powers_; }
    [[nodiscard]] ghash::Element& Sum() { return sum_; }

private:
    Wiped<ghash::Powers> powers_;
    Wiped<ghash::Element> sum_;
};

}  // namespace vexlo
