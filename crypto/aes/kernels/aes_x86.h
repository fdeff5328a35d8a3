#pragma once

#include "crypto/aes/kernels/aes_kernels.h"
#include "crypto/base/wipe.h"

namespace vexlo::aes {

/// The AES-NI kernel. The wider one builds on it.
class X86 : public Kernel {
public:
    explicit X86(const Schedule& schedule) : forward_(schedule), backward_(inverse(schedule)) {}

    void Encrypt(ByteSpan blocks) const override;
    void Decrypt(ByteSpan blocks) const override;
    [[gnu::target("aes")]] void EncryptChained(std::uint8_t* chain, ByteSpan blocks) const final;

protected:
    Wiped<Schedule> forward_;
    Wiped<Schedule> backward_;
};

}  // namespace vexlo::aes
