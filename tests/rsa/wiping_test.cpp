/*
 * Runs key generation, encryption and decryption, then searches the stack memory they leave behind
 * for the primes, the private exponent, the group's order and the message. A last case leaves a
 * secret there on purpose, to prove that the search can find one.
 */
#include <algorithm>
#include <cstring>

#include "tests/rsa/ScriptedRandom.h"
#include "tests/rsa/keys.h"
#include "tests/support/data.h"
#include "tests/support/stack.h"

// The address sanitizer keeps locals on a stack of its own.
#ifndef __SANITIZE_ADDRESS__

namespace vexlo::test {
namespace {

using Wiping = ScriptedRandom;

/// Looks for 32 bytes from within the secret, in either order.
bool holds(const Bytes& memory, ByteView secret) {
    // Takes bytes 16 to 47, so the secret needs at least 48. The message has 60, and a prime of 64
    // bytes, padded to 128, still has its own digits there.
    const ByteView piece = secret.subspan(16, 32);
    return ::memmem(memory.data(), memory.size(), piece.data(), piece.size()) ||
           ::memmem(memory.data(), memory.size(), reversed(piece).data(), piece.size());
}

TEST_F(Wiping, NoSecretStaysOnTheStack) {
    Bytes n(128), e(32), d(128), c(128), out(129);
    const Bytes message = seeded_bytes(60);
    Bytes stack =
        stack_after([&] { EXPECT_EQ(rsa_generate_keys(1024, n.data(), e.data(), d.data()), 0); });
    // Worked out after the stack was captured, so that GMP's copies of the secrets are not in it.
    const Key key = Key::Factored(n, e, d);
    for (const mpz_class& secret : {key.p, key.q, key.d, mpz_class(key.n - key.p - key.q + 1)}) {
        EXPECT_FALSE(holds(stack, little_endian(secret, 128)));
    }

    stack = stack_after([&] {
        EXPECT_EQ(
            rsa_encrypt_oaep(message.data(), 60, "", c.data(), n.data(), e.data(), 1024, 1, 1), 0);
        EXPECT_EQ(rsa_decrypt_oaep(c.data(), "", out.data(), n.data(), d.data(), 1024, 1, 1), 0);
    });
    EXPECT_FALSE(holds(stack, message) || holds(stack, d));

    stack = stack_after([&] {
        EXPECT_EQ(rsa_encrypt_pkcs1_v15(message.data(), 60, c.data(), n.data(), e.data(), 1024, 0),
                  0);
        EXPECT_EQ(rsa_decrypt_pkcs1_v15(c.data(), out.data(), n.data(), d.data(), 1024, 0), 0);
    });
    EXPECT_FALSE(holds(stack, message) || holds(stack, d));

    // The control: a copy that nobody wipes is found.
    stack = stack_after([&] {
        // Volatile, or the compiler could drop a copy that is never read.
        volatile std::uint8_t copy[1 << 14];
        std::ranges::copy(d, copy);
    });
    EXPECT_TRUE(holds(stack, d));
}

}  // namespace
}  // namespace vexlo::test

#endif
