/*
 * Checks the text conversions of TConvert against published vectors, OpenSSL and hand-made edge
 * cases. Binary formats are tested in both directions, then between each other, and then with
 * white space and malformed input. The remaining tests cover the step between characters and
 * bytes, where TUnicode chooses UTF-8 or one byte per character, as well as error texts and the
 * version.
 */
#include <numeric>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "crypto/base/MiscObj.h"
#include "tests/support/data.h"

namespace vexlo::test {
namespace {

using enum TConvertType;
using enum TUnicode;

TEST(Convert, Rfc4648Vectors) {
    const struct {
        Text plain, in_hexa, in_base32, in_base64;
    } vectors[] = {
        {u"", u"", u"", u""},
        {u"f", u"66", u"MY======", u"Zg=="},
        {u"fo", u"666F", u"MZXQ====", u"Zm8="},
        {u"foo", u"666F6F", u"MZXW6===", u"Zm9v"},
        {u"foob", u"666F6F62", u"MZXW6YQ=", u"Zm9vYg=="},
        {u"fooba", u"666F6F6261", u"MZXW6YTB", u"Zm9vYmE="},
        {u"foobar", u"666F6F626172", u"MZXW6YTBOI======", u"Zm9vYmFy"},
    };
    TConvert convert;
    for (const auto& v : vectors) {
        for (const auto& [type, text] :
             {std::pair{hexa, v.in_hexa}, {base32, v.in_base32}, {base64, v.in_base64}}) {
            convert.SetType(type);
            EXPECT_EQ(convert.AType(), type);
            EXPECT_EQ(convert.StringToFormat(v.plain), text);
            EXPECT_EQ(convert.FormatToString(text), v.plain);
            EXPECT_EQ(convert.CharLength(text), v.plain.size());
            // The output length counts one place more than the text, so "foob" in base64 needs 9
            // and an empty text needs 1.
            EXPECT_EQ(convert.OutputFormatLength(v.plain.size()), text.size() + 1);
        }
    }
}

TEST(Convert, Base64AgreesWithOpenSsl) {
    for (int size = 0; size < 200; ++size) {
        const Bytes bytes = seeded_bytes(size, size);
        // EVP_EncodeBlock writes four characters for every three bytes begun, and a terminating
        // null. Its return value leaves out the null, so the resize drops it.
        Bytes theirs(2 * size + 5);
        theirs.resize(EVP_EncodeBlock(theirs.data(), bytes.data(), size));
        const Text text(theirs.begin(), theirs.end());
        EXPECT_EQ(TConvert(base64).CharToFormat(bytes.data(), size), text);
        EXPECT_EQ(TConvert(base64).FormatToChar(text), bytes);
    }
}

TEST(Convert, RecodesBetweenEveryPair) {
    // FB FF splits into the six-bit groups 62, 63 and 60. The first two are the only symbols in
    // which base64 and base64url differ.
    const Text hex = u"FBFF", b64 = u"+/8=", url = u"-_8=", b32 = u"7P7Q====";
    const std::tuple<Text (*)(TextView), Text, Text> cases[] = {
        {TConvert::HexaToBase64, hex, b64},      {TConvert::HexaToBase64url, hex, url},
        {TConvert::HexaToBase32, hex, b32},      {TConvert::Base64ToHexa, b64, hex},
        {TConvert::Base64ToBase64url, b64, url}, {TConvert::Base64ToBase32, b64, b32},
        {TConvert::Base64urlToHexa, url, hex},   {TConvert::Base64urlToBase64, url, b64},
        {TConvert::Base64urlToBase32, url, b32}, {TConvert::Base32ToHexa, b32, hex},
        {TConvert::Base32ToBase64, b32, b64},    {TConvert::Base32ToBase64url, b32, url},
    };
    for (const auto& [recode, from, to] : cases) EXPECT_EQ(recode(from), to);
}

TEST(Convert, SkipsWhiteSpace) {
    // A default TConvert reads hexa, and lower-case digits are accepted.
    EXPECT_EQ(TConvert().FormatToString(u" 6\r\n66f\t"), u"fo");
    EXPECT_EQ(TConvert(base64).FormatToString(u"Zm9v\nYg= =\n"), u"foob");
}

TEST(Convert, RefusesMalformedTexts) {
    // The low byte of U+0136 is the code of "6", so narrowing a character before checking it would
    // let it through. "Zh==" has the right shape, but the four bits left over after its single
    // byte are not zero. "MYA=====" has three symbols, a number that no whole count of bytes
    // produces.
    const struct {
        TConvertType type;
        crypto_status code;
        std::vector<Text> texts;
    } cases[] = {
        {hexa, status::invalid_hexa, {u"0", u"660", u"6G", u"66==", u"6\u0136"}},
        {base32, status::invalid_base32, {u"MY", u"MZ======", u"MYA=====", u"M1======"}},
        {base64,
         status::invalid_base64,
         {u"Zg", u"Zg=", u"Zh==", u"A===", u"====", u"Zg==Zg==", u"Z=g=", u"-_8="}},
        {base64url, status::invalid_base64url, {u"+/8="}},
    };
    for (const auto& c : cases) {
        for (const Text& text : c.texts) {
            EXPECT_EQ(raised_code([&] { (void)TConvert(c.type).FormatToChar(text); }), c.code)
                << testing::PrintToString(text);
        }
    }
    // The type is checked even when there is no text to convert.
    EXPECT_EQ(raised_message([] { (void)TConvert(TConvertType{9}).FormatToChar(u""); }),
              "Bad Type (9)");
}

TEST(Convert, RawKeepsEveryByte) {
    Bytes all(256);
    std::iota(all.begin(), all.end(), 0);
    const Text text = TConvert(raw).CharToFormat(all);
    // Bytes 0x80 to 0x9F follow Windows-1252, so 0x80 becomes the euro sign. 0x81 has no character
    // there and keeps its own number, which lets all 256 values come back unchanged.
    EXPECT_EQ(text.substr(0x7F, 4), u"\x7F\u20AC\x81\u201A");
    EXPECT_EQ(text.substr(0x9E, 3), u"\u017E\u0178\u00A0");
    EXPECT_EQ(TConvert(raw).FormatToChar(text), all);
}

TEST(Convert, TextsBecomeBytesOrAreRefused) {
    int length = 0;
    // The characters take 1, 2, 3 and 4 bytes in UTF-8, 10 in all.
    EXPECT_EQ(to_hex(TConvert::StringToBuffer(u"aé€😀", yesUni, length)), "61c3a9e282acf09f9880");
    EXPECT_EQ(length, 10);
    EXPECT_EQ(to_hex(TConvert::StringToBufferA(u"aé€", noUni)), "61e980");
    EXPECT_NE(TConvert::StringToBuffer(u"", yesUni).data(), nullptr);

    EXPECT_EQ(raised_code([] { (void)text_to_bytes(u"keyΩ", noUni); }),
              status::character_without_byte);
    // The halves are a high surrogate at the end, low surrogates with no high one before them, and
    // a high one followed by a letter.
    for (const Text& half : {Text{0xD83D}, Text{0xDE00, 0xDE00}, Text{0xD83D, u'a'}}) {
        EXPECT_EQ(raised_code([&] { (void)text_to_bytes(half, yesUni); }),
                  status::unpaired_surrogate);
    }
}

TEST(Convert, MalformedUtf8BecomesReplacementCharacters) {
    // A sequence that starts well but is cut off becomes one replacement character, as with e282.
    // Bytes that cannot start a valid sequence are replaced one by one: overlong forms (c080,
    // e08080), surrogates (eda080) and values above U+10FFFF (f4908080).
    const std::pair<const char*, Text> cases[] = {
        {"61 c3a9 e282ac f09f9880 f48fbfbf", u"aé€😀\U0010FFFF"},
        {"61 f18080 e180 c2 62 80 63", u"a\uFFFD\uFFFD\uFFFDb\uFFFDc"},  // Unicode, table 3-8
        {"c080", Text(2, 0xFFFD)},
        {"e08080", Text(3, 0xFFFD)},
        {"eda080", Text(3, 0xFFFD)},
        {"f4908080", Text(4, 0xFFFD)},
        {"e282", Text(1, 0xFFFD)},
    };
    for (const auto& [hex, text] : cases) {
        // With noUni each byte travels as one character, which hands StringToUnicode the raw bytes
        // to decode.
        EXPECT_EQ(TConvert::StringToUnicode(bytes_to_text(from_hex(hex), noUni)), text) << hex;
    }
}

TEST(Convert, ReversesKeyTexts) {
    // The order of the bytes is reversed, not that of the characters: "Zm8=" is "fo" and becomes
    // "b2Y=", which is "of". The raw type yields an empty text.
    EXPECT_EQ(TConvert().KeyRSAOpenSSLToKeyTRSAEncSign(u"0102AB"), u"AB0201");
    EXPECT_EQ(TConvert(base64).KeyTRSAEncSignToKeyRSAOpenSSL(u"Zm8="), u"b2Y=");
    EXPECT_EQ(TConvert(raw).KeyRSAOpenSSLToKeyTRSAEncSign(u"ab"), u"");
}

TEST(ErrorText, TakesTheRemainderBeforeTheCode) {
    EXPECT_STREQ(EZeduduVere(-1001).what(), "error : a pointer is NULL!");
    EXPECT_STREQ(EZeduduVere(-302).what(), "error : a malloc FAILS!");
    EXPECT_STREQ(EZeduduVere(-104).what(), "error : SHA 2 versions are 256, 384 or 512!");

    // The fill of x shows that the buffer is written to its end: 14 characters of text, then
    // nulls.
    std::string text(crypto_error_text_size, 'x');
    crypto_error_text(101, text.data());
    EXPECT_EQ(text, "unknown error!" + std::string(crypto_error_text_size - 14, '\0'));
}

TEST(CryptBase, Version) {
    EXPECT_EQ(TConvert().Version(), u"3.2.0.0");
}

}  // namespace
}  // namespace vexlo::test
