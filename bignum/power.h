#pragma once

#include "bignum/number.h"

/// x^e mod m, for magnitudes. The modulus has k significant digits, at most
/// `bn_max_modulus_digits`; a zero gives `status::zero_modulus`. A longer base is reduced first.
///
/// The early answers (1 for e = 0, then 0 for x = 0 and 1 for x = 1, whatever m is) are written as
/// digits only: `*out` keeps its sign and, if that has room for them, its count. Prepare it with
/// `bn_init`.
///
/// For e = 1 the answer is that of `bn_barrett_reduce`, which refuses a base of more than 2k + 1
/// digits; only `bn_mod_exp_mont` gives that of `bn_mod`.
namespace vexlo {

/// By `bn_mod_exp_mont` for an odd m and `bn_mod_exp_barrett` for an even one. A zero m is refused
/// even when e is zero. The running time shows the bits of e.
[[nodiscard]] crypto_status bn_mod_exp(const bn_number& x, const bn_number& e, const bn_number& m,
                                       bn_number* out);

/// The same for a secret exponent, by `bn_mod_exp_mont_ct` and `bn_mod_exp_barrett_ct`.
[[nodiscard]] crypto_status bn_mod_exp_ct(const bn_number& x, const bn_number& e,
                                          const bn_number& m, bn_number* out);

/// Left-to-right square-and-multiply on Montgomery residues (HAC 14.94). Gives
/// `status::even_modulus` for an even m. For m = 1 the 0 is an early answer.
/// The running time shows the bits of e.
[[nodiscard]] crypto_status bn_mod_exp_mont(const bn_number& x, const bn_number& e,
                                            const bn_number& m, bn_number* out);

/// The Montgomery ladder: one product and one square for each bit, and no branch or address that
/// depends on the bits of e. Gives `status::even_modulus` for an even m.
/// May leak: the bit length of e; m; the length of x, and its value if it is longer than m.
[[nodiscard]] crypto_status bn_mod_exp_mont_ct(const bn_number& x, const bn_number& e,
                                               const bn_number& m, bn_number* out);

/// Right-to-left square-and-multiply with Barrett reduction, for any m. With an even e, a base of
/// k + 2 to 136 digits gives `status::barrett_operand_too_long`, as its square would.
/// The running time shows the bits of e.
[[nodiscard]] crypto_status bn_mod_exp_barrett(const bn_number& x, const bn_number& e,
                                               const bn_number& m, bn_number* out);

/// Left-to-right square-and-multiply with Barrett reduction, for any m, in passes that all look
/// alike: one for each counted bit of e, and one more for each that is set.
/// May leak: the length of e and its weight; m and x as in `bn_mod_exp_mont_ct`.
[[nodiscard]] crypto_status bn_mod_exp_barrett_ct(const bn_number& x, const bn_number& e,
                                                  const bn_number& m, bn_number* out);

}  // namespace vexlo
