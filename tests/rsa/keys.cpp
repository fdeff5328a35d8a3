/*
 * Works out with GMP and OpenSSL what the RSA tests compare against. Numbers pass between GMP and
 * byte arrays with the least significant byte first. A key comes either from a repeatable draw of
 * primes, or from n, e and d alone, from which the primes are recovered.
 */
#include "tests/rsa/keys.h"

namespace vexlo::test {

Bytes little_endian(const mpz_class& value, std::size_t size) {
    Bytes bytes(mpz_sizeinbase(value.get_mpz_t(), 256));
    if (bytes.size() > size) throw std::length_error("the number does not fit");
    // Pads with zeros at the significant end. The length check above has to come first, since the
    // export writes as many bytes as the number needs.
    bytes.resize(size);
    mpz_export(bytes.data(), nullptr, -1, 1, 0, 0, value.get_mpz_t());
    return bytes;
}

mpz_class from_little_endian(ByteView bytes) {
    mpz_class value;
    mpz_import(value.get_mpz_t(), bytes.size(), -1, 1, 0, 0, bytes.data());
    return value;
}

Bytes reversed(ByteView bytes) {
    return {bytes.rbegin(), bytes.rend()};
}

mpz_class power(const mpz_class& x, const mpz_class& e, const mpz_class& m) {
    mpz_class result;
    mpz_powm(result.get_mpz_t(), x.get_mpz_t(), e.get_mpz_t(), m.get_mpz_t());
    return result;
}

const EVP_MD* openssl_hash(hash_id hash) {
    return std::array{EVP_sha1, EVP_sha256, EVP_sha384, EVP_sha512}.at(hash)();
}

Bytes openssl_digest(hash_id hash, ByteView message) {
    Bytes digest(EVP_MD_get_size(openssl_hash(hash)));
    EVP_Digest(message.data(), message.size(), digest.data(), nullptr, openssl_hash(hash), nullptr);
    return digest;
}

Key Key::Fixed(unsigned bits, unsigned e) {
    // Never seeded, so every run draws the same primes.
    gmp_randclass source(gmp_randinit_lc_2exp_size, 128);
    // Passes over a prime that is 1 modulo e: e would divide prime - 1, and d could not be its
    // inverse.
    const auto draw_prime = [&] {
        mpz_class prime = 3 * two_to(bits / 2 - 2) + source.get_z_bits(bits / 2 - 8);
        do {
            mpz_nextprime(prime.get_mpz_t(), prime.get_mpz_t());
        } while (prime % e == 1);
        return prime;
    };
    Key key{0, e, 0, draw_prime(), draw_prime()};
    key.n = key.p * key.q;
    key.d = power(key.e, -1, (key.p - 1) * (key.q - 1));
    return key;
}

// HAC 8.2.2: ed - 1 is a multiple of the group's order, which leads to a square root of 1.
Key Key::Factored(ByteView n, ByteView e, ByteView d) {
    Key key{from_little_endian(n), from_little_endian(e), from_little_endian(d), 0, 0};
    const mpz_class multiple = key.e * key.d - 1;
    const auto twos = mpz_scan1(multiple.get_mpz_t(), 0);
    // With n = 15 and e = d = 3, the multiple is 8 = 1 * 2^3. Base 2 gives x = 2 and gcd(1, 15) =
    // 1, then x = 4 and gcd(3, 15) = 3, so the primes are 3 and 5.
    for (int base = 2; base < 200; ++base) {
        mpz_class x = power(base, multiple >> twos, key.n);
        for (std::size_t i = 0; i < twos; ++i, x = x * x % key.n) {
            const mpz_class factor = gcd(x - 1, key.n);
            if (factor != 1 && factor != key.n)
                return {key.n, key.e, key.d, factor, key.n / factor};
        }
    }
    return key;
}

TRSAEncSign Key::Component(TConvertType format) const {
    // 256 bytes give 0, 384 give 1 and 512 give 2.
    return {static_cast<TRSAKeyLength>(Size() / 128 - 2),
            encode(N(), format),
            encode(E(), format),
            encode(D(), format),
            TRSAhashfunction::sha256,
            format,
            TUnicode::yesUni,
            true};
}

}  // namespace vexlo::test
