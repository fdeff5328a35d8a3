#pragma once

/// Integers of up to 8,704 bits in records of one fixed size. What holds for every routine:
///
/// - An output may be the record of any input. Two outputs must be different records.
/// - A failure leaves every output as it was, unless the routine says otherwise. A null pointer
///   gives `status::null_pointer`, and a result that does not fit `status::result_too_long`.
/// - A result is *trimmed*, unless the routine says otherwise: its `count` is the number of its
///   significant digits, 0 for zero, and the record need not be prepared.
/// - There is no heap and no shared state, and working copies are wiped.
/// - Running times depend on the values, except where power.h says that they do not.

#include "bignum/arithmetic.h"
#include "bignum/barrett.h"
#include "bignum/bits.h"
#include "bignum/division.h"
#include "bignum/gcd.h"
#include "bignum/montgomery.h"
#include "bignum/number.h"
#include "bignum/octets.h"
#include "bignum/power.h"
