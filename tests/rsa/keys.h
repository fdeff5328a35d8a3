#pragma once

#include <openssl/evp.h>

#include "rsa/RSAObj.h"
#include "tests/bignum/numbers.h"

namespace vexlo::test {

/// `size` bytes of `value`, least significant first.
Bytes little_endian(const mpz_class& value, std::size_t size);
mpz_class from_little_endian(ByteView bytes);
Bytes reversed(ByteView bytes);

mpz_class power(const mpz_class& x, const mpz_class& e, const mpz_class& m);

const EVP_MD* openssl_hash(hash_id hash);
Bytes openssl_digest(hash_id hash, ByteView message);

/// An RSA key, worked out by GMP.
struct Key {
    /// The same key for the same arguments. The modulus is about 9/16 of 2^bits.
    static Key Fixed(unsigned bits, unsigned e = 65537);
    /// Finds the primes from the exponents. They are zero if it is no RSA key.
    static Key Factored(ByteView n, ByteView e, ByteView d);

    /// As the entry points take them.
    Bytes N() const { return little_endian(n, Size()); }
    Bytes E() const { return little_endian(e, rsa_public_exponent_bytes); }
    Bytes D() const { return little_endian(d, Size()); }
    std::size_t Size() const { return mpz_sizeinbase(n.get_mpz_t(), 256); }

    TRSAEncSign Component(TConvertType format = TConvertType::hexa) const;

    mpz_class n, e, d, p, q;
};

}  // namespace vexlo::test
