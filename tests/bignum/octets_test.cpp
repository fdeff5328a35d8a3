/*
 * Covers octet strings, which keep one byte per 16-bit cell, and their conversion to and from
 * bignum records. Outputs start out filled with leftovers such as 7 or 0xEE, so each test shows
 * which cells a routine writes, clears or leaves alone. The last test gives lengths one beyond the
 * limits of 1100 cells and 1088 bytes.
 */
#include <algorithm>
#include <vector>

#include "tests/bignum/checks.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

using Cells = std::vector<std::uint16_t>;

octet_string octets(const Cells& cells) {
    octet_string os{.length = static_cast<std::uint32_t>(cells.size())};
    std::ranges::copy(cells, os.cells);
    return os;
}

// Besides returning the counted cells, expects every cell from the length up to 1100 to be zero.
Cells cells_of(const octet_string& os) {
    EXPECT_EQ(std::count(os.cells + os.length, std::end(os.cells), 0), 1100 - os.length);
    return {os.cells, os.cells + os.length};
}

TEST(Octets, XorTakesTheLongerLengthAndIgnoresCellsBeyondEach) {
    octet_string a = octets({0x0F, 0xF0, 0x77, 0x77, 0x77, 0x77});
    // Leaves 0x77 in the cells beyond the length. They must count as zero, so that cells 2 and 3
    // of the result are the plain 3 and 4 of the other operand.
    a.length = 2;
    EXPECT_EQ(octets_xor(a, octets({0xFF, 0xF0, 3, 4}), &a), status::ok);
    octet_string copy = octets(Cells(1100, 7));
    EXPECT_EQ(octets_copy(a, &copy), status::ok);
    EXPECT_EQ(cells_of(copy), (Cells{0xF0, 0, 3, 4}));
    EXPECT_EQ(octets_init(&copy, 2), status::ok);
    EXPECT_EQ(cells_of(copy), Cells(2));
}

TEST(Octets, ACounterSkipsItsLeadingZeros) {
    // Cells that keep their 7 were not written. From the low end 0x1000001 has the bytes 1, 0, 0,
    // 1: the second cell is left alone, while the third is written as 0.
    const std::pair<std::uint32_t, Cells> cases[] = {
        {0, {7, 7, 7, 7}},         {0x1FF, {0xFF, 1, 7, 7}}, {0x18000, {0, 0x80, 1, 7}},
        {0x1000001, {1, 7, 0, 1}}, {0x20000, {0, 7, 2, 7}},  {0x01020304, {4, 3, 2, 1}},
    };
    for (const auto& [value, expected] : cases) {
        Cells cells(4, 7);
        EXPECT_EQ(octets_from_u32(cells.data(), value), status::ok);
        EXPECT_EQ(cells, expected) << value;
    }
}

TEST(Octets, ToOctetsSettlesTheLength) {
    const struct {
        bn_number x;
        // The length already in the output affects the result: 0x020304 gives three cells when it
        // was 4, but four cells when it was 1.
        std::size_t given_length;
        Cells expected;
    } cases[] = {
        {number(0x01020304), 4, {4, 3, 2, 1}},
        {number(-0x020304), 4, {4, 3, 2}},
        {number(0x020304), 1, {4, 3, 2, 0}},
        {number(0x0304, 2), 6, {4, 3, 0, 0, 0, 0, 0, 0}},
        {number(0x01020304), 7, {4, 3, 2, 1, 0, 0}},
        {number(0), 1, {}},
        {number(0), 0, {}},
    };
    for (const auto& [x, given_length, expected] : cases) {
        octet_string os = octets(Cells(given_length, 0xEE));
        EXPECT_EQ(bn_to_octets(x, &os), status::ok);
        EXPECT_EQ(cells_of(os), expected) << x;
    }
}

TEST(Octets, FromOctetsFillsOnlyTheLowDigits) {
    // Only the low byte of a cell counts, so 0xEE02 is read as 2.
    const octet_string os = octets({1, 0xEE02, 3, 4, 5});
    bn_number x = number(9);
    EXPECT_EQ(bn_from_octets(os, &x), status::ok);
    EXPECT_EQ(x, number(0x0504030201));
    // The digits are all ones, all ones, 1. Five cells replace the lower two digits; the third
    // digit, the count of 10 and the sign survive.
    x = number(1 - two_to(65), 10);
    EXPECT_EQ(bn_from_octets(os, &x), status::ok);
    EXPECT_EQ(x, number(-two_to(64) - 0x0504030201, 10));
}

TEST(Octets, BytesAgreeWithGmp) {
    for (const std::uint32_t length : {0, 1, 5, 256, 1087, 1088}) {
        Bytes bytes = seeded_bytes(length);
        mpz_class value;
        mpz_import(value.get_mpz_t(), length, -1, 1, 0, 0, bytes.data());
        const std::uint32_t count = bn_ceil_div_u32(length, 4);
        // Starting from all ones shows that the unused high bytes of a partly filled top digit are
        // zeroed.
        bn_number x = number(two_to(32 * count) - 1);
        EXPECT_EQ(bn_from_bytes(bytes.data(), x.digits, length), status::ok);
        EXPECT_EQ(x, number(value, count));

        bytes.resize(4 * count);
        Bytes written(bytes.size());
        EXPECT_EQ(bn_to_bytes(x, written.data()), status::ok);
        EXPECT_EQ(written, bytes);
    }

    Bytes partly_written(9, 7);
    // The high zero bytes of each digit are skipped: 256 writes 0, 1 and a zero digit writes a
    // single 0. Callers must therefore zero the buffer first.
    EXPECT_EQ(bn_to_bytes(number(256, 2), partly_written.data()), status::ok);
    EXPECT_EQ(partly_written, (Bytes{0, 1, 7, 7, 0, 7, 7, 7, 7}));
}

TEST(Octets, LengthsBeyondTheRecordsAreRefused) {
    octet_string too_long{.length = 1101};
    octet_string out = octets({1});
    bn_number x = dirty();
    for (const crypto_status code :
         {octets_init(&out, 1101), octets_xor(out, too_long, &out), bn_to_octets(x, &too_long),
          bn_from_octets(octets(Cells(1089)), &x),
          bn_from_bytes(Bytes(1089).data(), x.digits, 1089)}) {
        EXPECT_EQ(code, status::result_too_long);
    }
    EXPECT_EQ(cells_of(out), Cells{1});
    EXPECT_EQ(x, dirty());
}

// Adding the divisor minus one first would wrap to 0 in 32 bits.
static_assert(bn_ceil_div_u32(UINT32_MAX, 2) == 1U << 31);

}  // namespace
}  // namespace vexlo::test
