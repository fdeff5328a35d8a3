#pragma once

#include <functional>
#include <string>

#include "crypto/base/status.h"
#include "crypto/base/types.h"

/// OpenSSL's answers, by its names for the algorithms, and a way to set ours beside them.
namespace vexlo::test {

Bytes openssl_digest(const std::string& algorithm, ByteView message, std::size_t size);
Bytes openssl_hmac(const std::string& algorithm, ByteView key, ByteView message);
Bytes openssl_kmac(const std::string& algorithm, ByteView key, ByteView message, ByteView custom,
                   std::size_t size);

using Routine = std::function<crypto_status(std::uint8_t* output)>;

/// The `size` bytes that `routine` writes. Expects it to succeed and to write no further.
Bytes output_of(std::size_t size, const Routine& routine);

/// The status of `routine`. Expects it to write nothing.
crypto_status refusal_of(const Routine& routine);

}  // namespace vexlo::test
