#pragma once

#include "bignum/bignum.h"

/// The primitives of RFC 8017, section 5: each is one exponentiation modulo `n`, and gives its
/// status. The `_ct` forms use the constant-time one. The representative is not compared with `n`;
/// that is left to the entry points.
namespace vexlo {

/// RSAEP.
[[nodiscard]] inline crypto_status rsa_encrypt_primitive(const bn_number& n, const bn_number& e,
                                                         const bn_number& m, bn_number* c) {
    return bn_mod_exp(m, e, n, c);
}
[[nodiscard]] inline crypto_status rsa_encrypt_primitive_ct(const bn_number& n, const bn_number& e,
                                                            const bn_number& m, bn_number* c) {
    return bn_mod_exp_ct(m, e, n, c);
}

/// RSADP.
[[nodiscard]] inline crypto_status rsa_decrypt_primitive(const bn_number& n, const bn_number& d,
                                                         const bn_number& c, bn_number* m) {
    return bn_mod_exp(c, d, n, m);
}
[[nodiscard]] inline crypto_status rsa_decrypt_primitive_ct(const bn_number& n, const bn_number& d,
                                                            const bn_number& c, bn_number* m) {
    return bn_mod_exp_ct(c, d, n, m);
}

/// RSASP1.
[[nodiscard]] inline crypto_status rsa_sign_primitive(const bn_number& n, const bn_number& d,
                                                      const bn_number& m, bn_number* s) {
    return bn_mod_exp(m, d, n, s);
}
[[nodiscard]] inline crypto_status rsa_sign_primitive_ct(const bn_number& n, const bn_number& d,
                                                         const bn_number& m, bn_number* s) {
    return bn_mod_exp_ct(m, d, n, s);
}

/// RSAVP1.
[[nodiscard]] inline crypto_status rsa_verify_primitive(const bn_number& n, const bn_number& e,
                                                        const bn_number& s, bn_number* m) {
    return bn_mod_exp(s, e, n, m);
}
[[nodiscard]] inline crypto_status rsa_verify_primitive_ct(const bn_number& n, const bn_number& e,
                                                           const bn_number& s, bn_number* m) {
    return bn_mod_exp_ct(s, e, n, m);
}

}  // namespace vexlo
