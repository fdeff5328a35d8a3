/*
 * Runs the RSA schemes as two sequences around one modular exponentiation. Encryption and signing
 * encode a message into a number, raise it and store the result; decryption and verification load
 * a number, raise it and hand the block to a decoder. Each scheme entry builds a `Frame` on the
 * stack from its key buffers and an `Operation`, then gives `Seal` or `Open` a lambda that holds
 * its padding. The lambdas capture by reference, which holds because they run before the entry
 * returns. Pointers and key size are checked before a buffer is read.
 */
#include "rsa/entries.h"

#include <algorithm>

#include "rsa/numbers.h"
#include "rsa/pkcs1/encodings.h"
#include "rsa/pkcs1/primitives.h"
#include "rsa/primes/key_pair.h"

namespace vexlo {
namespace {

/// What sets the four operations apart, beside their encodings.
struct Operation {
    using Primitive = decltype(&rsa_encrypt_primitive);

    // Both have the type of `rsa_encrypt_primitive`, so the primitives of all four operations must
    // keep one signature for `Raise` to choose among them at run time.
    Primitive plain;
    Primitive constant_time;
    // Sets how many exponent bytes `Raise` reads: with a 2048-bit key, 256 for a private exponent
    // but 32 for a public one.
    bool is_private;
};

// These live as long as the program, so the reference that a `Frame` keeps to one of them cannot
// dangle.
constexpr Operation encryption{rsa_encrypt_primitive, rsa_encrypt_primitive_ct, false};
constexpr Operation decryption{rsa_decrypt_primitive, rsa_decrypt_primitive_ct, true};
constexpr Operation signing{rsa_sign_primitive, rsa_sign_primitive_ct, true};
constexpr Operation verification{rsa_verify_primitive, rsa_verify_primitive_ct, false};

// Loads into a fresh number, because `load_number` raises a count but never lowers it.
SecretNumber number_of(ByteView bytes) {
    SecretNumber number;
    load_number(bytes, &number);
    return number;
}

/// The frame of the eight scheme entries.
struct Frame {
    // A frame borrows everything: it copies neither the operation nor the key bytes, so it must
    // not outlive the entry's arguments.
    const Operation& operation;
    const std::uint8_t* n;
    const std::uint8_t* exponent;
    std::uint32_t keybits;
    std::uint8_t constant_time;

    /// Encodes a message with `encode(bn_number*)`, raises it, and writes the result to `out`.
    template <class Encode>
    crypto_status Seal(std::initializer_list<const void*> pointers, std::uint8_t* out,
                       Encode encode) const {
        // A status counts as true when it is a failure, so each of these steps returns early with
        // its own status.
        if (const crypto_status failure = Check(pointers, out)) return failure;
        SecretNumber block;
        if (const crypto_status failure = encode(&block)) return failure;
        // Not a `SecretNumber`, unlike `block`: this is the ciphertext or signature to be handed
        // out, while the block holds the encoded message.
        bn_number result;
        if (const crypto_status failure = Raise(block, &result)) return failure;
        // The only write to `out`, placed after every step that can fail. It fills all the bytes,
        // 256 for 2048 bits, with zeros at the top when the result is short.
        store_number(result, {out, keybits / 8});
        return status::ok;
    }

    /// Raises the ciphertext or signature `input`, and gives what `decode(bn_number)` says of it.
    template <class Decode>
    crypto_status Open(std::initializer_list<const void*> pointers, const std::uint8_t* input,
                       crypto_status out_of_range, Decode decode) const {
        // The input takes the buffer's place here, so decrypting entries list their output among
        // `pointers` to have it checked too.
        if (const crypto_status failure = Check(pointers, input)) return failure;
        const SecretNumber number = number_of({input, keybits / 8});
        SecretNumber block;
        // A failure of the primitive is reported ahead of `out_of_range`, since the range is
        // tested only after raising.
        if (const crypto_status failure = Raise(number, &block)) return failure;
        // Or the input plus the modulus would be a second valid ciphertext or signature.
        if (bn_compare_abs(number, Modulus()) >= 0) return out_of_range;
        // With modulus 33, the inputs 4 and 37 raise to the same block; 37 has already been turned
        // away here, before `decode` could write any output.
        return decode(block);
    }

    // Null is tested before the size, so a call with both faults gives `rsa_null_pointer`. A null
    // message is refused even when its length is 0.
    crypto_status Check(std::initializer_list<const void*> pointers, const void* buffer) const {
        if (!n || !exponent || !buffer || std::ranges::count(pointers, nullptr) > 0) {
            return status::rsa_null_pointer;
        }
        // The sizes allowed are multiples of 8, so `keybits / 8` is exact wherever the frame uses
        // it afterwards.
        return rsa_is_key_size(keybits) ? status::ok : status::rsa_bad_key_size;
    }

    // Loads the modulus anew at each call; `Open` does so twice, once through `Raise` and once for
    // its range test.
    SecretNumber Modulus() const { return number_of({n, keybits / 8}); }

    crypto_status Raise(const bn_number& input, bn_number* result) const {
        // Any value but 0 selects the constant-time primitive, not just 1.
        const auto primitive = constant_time ? operation.constant_time : operation.plain;
        const std::size_t size = operation.is_private ? keybits / 8 : rsa_public_exponent_bytes;
        bn_init(result, 1);
        // The modulus and exponent are temporaries that last until the primitive returns, so no
        // loaded private exponent outlives this statement.
        return primitive(Modulus(), number_of({exponent, size}), input, result);
    }
};

}  // namespace

// Uses no `Frame`, so checking the pointers and the size is left to `rsa_generate_key_pair`.
crypto_status rsa_generate_keys(std::uint32_t keybits, std::uint8_t* n, std::uint8_t* e,
                                std::uint8_t* d) {
    return rsa_generate_key_pair(keybits, n, e, d);
}

crypto_status rsa_encrypt_pkcs1_v15(const std::uint8_t* m, std::uint32_t m_len, std::uint8_t* out,
                                    const std::uint8_t* n, const std::uint8_t* e,
                                    std::uint32_t keybits, std::uint8_t constant_time) {
    const Frame frame{encryption, n, e, keybits, constant_time};
    // This encoder takes the key size in bits, whereas the PKCS #1 v1.5 signature encoder below
    // takes bytes.
    return frame.Seal(
        {m}, out, [&](bn_number* block) { return pkcs1_eme_v15_encode(m, m_len, block, keybits); });
}

crypto_status rsa_encrypt_oaep(const std::uint8_t* m, std::uint32_t m_len, const char* label,
                               std::uint8_t* out, const std::uint8_t* n, const std::uint8_t* e,
                               std::uint32_t keybits, std::uint8_t constant_time, hash_id hash) {
    const Frame frame{encryption, n, e, keybits, constant_time};
    // Listing `label` makes a null one an error instead of a way to say that there is no label.
    return frame.Seal({m, label}, out, [&](bn_number* block) {
        return oaep_encode(m, m_len, block, label, keybits, hash);
    });
}

crypto_status rsa_decrypt_pkcs1_v15(const std::uint8_t* c, std::uint8_t* out, const std::uint8_t* n,
                                    const std::uint8_t* d, std::uint32_t keybits,
                                    std::uint8_t constant_time) {
    const Frame frame{decryption, n, d, keybits, constant_time};
    // `out` is written by the decoder alone, so a ciphertext out of range leaves it as it was.
    return frame.Open({out}, c, status::rsa_decryption_failed, [&](const bn_number& block) {
        return pkcs1_eme_v15_decode(block, out, keybits);
    });
}

crypto_status rsa_decrypt_oaep(const std::uint8_t* c, const char* label, std::uint8_t* out,
                               const std::uint8_t* n, const std::uint8_t* d, std::uint32_t keybits,
                               std::uint8_t constant_time, hash_id hash) {
    const Frame frame{decryption, n, d, keybits, constant_time};
    return frame.Open({out, label}, c, status::rsa_decryption_failed, [&](const bn_number& block) {
        return oaep_decode(block, out, label, keybits, hash);
    });
}

crypto_status rsa_sign_pkcs1_v15(const std::uint8_t* m, std::uint32_t m_len, std::uint8_t* out,
                                 const std::uint8_t* n, const std::uint8_t* d,
                                 std::uint32_t keybits, std::uint8_t constant_time, hash_id hash) {
    const Frame frame{signing, n, d, keybits, constant_time};
    return frame.Seal({m}, out, [&](bn_number* block) {
        // The block length is in bytes here: 256 for a 2048-bit key.
        return pkcs1_emsa_v15_encode(m, m_len, keybits / 8, block, hash);
    });
}

crypto_status rsa_sign_pss(const std::uint8_t* m, std::uint32_t m_len, std::uint8_t* out,
                           const std::uint8_t* n, const std::uint8_t* d, std::uint32_t keybits,
                           std::uint8_t constant_time, hash_id hash, std::uint32_t salt_len) {
    const Frame frame{signing, n, d, keybits, constant_time};
    return frame.Seal({m}, out, [&](bn_number* block) {
        // One bit less than the key: for 2048 bits the block has at most 2047, which keeps it
        // below a modulus whose top bit is set.
        return pss_encode(m, m_len, keybits - 1, block, hash, salt_len);
    });
}

crypto_status rsa_verify_pkcs1_v15(const std::uint8_t* m, std::uint32_t m_len,
                                   const std::uint8_t* s, const std::uint8_t* n,
                                   const std::uint8_t* e, std::uint32_t keybits,
                                   std::uint8_t constant_time, hash_id hash) {
    const Frame frame{verification, n, e, keybits, constant_time};
    // A signature out of range gets the same status as a mismatch, so callers have one answer to
    // handle for both.
    return frame.Open({m}, s, status::rsa_signature_mismatch, [&](const bn_number& block) {
        return pkcs1_emsa_v15_verify(m, m_len, block, keybits / 8, hash);
    });
}

crypto_status rsa_verify_pss(const std::uint8_t* m, std::uint32_t m_len, const std::uint8_t* s,
                             const std::uint8_t* n, const std::uint8_t* e, std::uint32_t keybits,
                             std::uint8_t constant_time, hash_id hash, std::uint32_t salt_len) {
    const Frame frame{verification, n, e, keybits, constant_time};
    return frame.Open({m}, s, status::rsa_signature_mismatch, [&](const bn_number& block) {
        // Must be the same `keybits - 1` as in `rsa_sign_pss`, or the two would disagree on the
        // layout of the block.
        return pss_verify(m, m_len, block, keybits - 1, hash, salt_len);
    });
}

}  // namespace vexlo
