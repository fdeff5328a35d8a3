#pragma once

#include "crypto/base/wipe.h"

/// Between a message text and the buffer of the entry points, which read it from its far end.
namespace vexlo {

/// The characters in reverse order, a surrogate pair counting as one, by the rules of
/// `text_to_bytes`. So the bytes within a UTF-8 sequence are not reversed: stored ciphertexts and
/// signatures depend on that.
[[nodiscard]] SecretBytes rsa_message_bytes(TextView text, TUnicode uni);

/// The way back.
[[nodiscard]] Text rsa_message_text(ByteView bytes, TUnicode uni);

}  // namespace vexlo
