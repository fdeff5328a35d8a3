/*
 * Fits SPECK into the shared block-cipher component, which does the work on texts, streams and
 * files. The enum settings are turned into the key size, block size, mode and cipher that the base
 * class asks for through the private overrides. Word size and key words depend on each other, and
 * `word_count` alone decides which pairs exist.
 */
#include "crypto/speck_salsa/SPECKObj.h"

namespace vexlo {
namespace {

using enum TSPECKWordSizeBits;
using enum TSPECKKeySizeWords;

std::size_t bit_count(TSPECKWordSizeBits size) {
    switch (size) {
        case wsb16: return 16;
        case wsb24: return 24;
        case wsb32: return 32;
        case wsb48: return 48;
        case wsb64: return 64;
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    throw Exception("Unknown SPECK word size");
}

/// Raises `Exception` for a pair that SPECK does not have.
std::size_t word_count(TSPECKKeySizeWords words, TSPECKWordSizeBits size) {
    // The pairs allowed are 16 bits with 4 words, 24 and 32 with 3 or 4, 48 with 2 or 3, and 64
    // with 2, 3 or 4.
    switch (words) {
        case ksw2:
            if (size == wsb48 || size == wsb64) return 2;
            throw Exception(
                "KeySizeWords = 2 can be used only with wordSizeBits = 48 or wordSizeBits = 64");
        case ksw3:
            if (size != wsb16) return 3;
            throw Exception(
                "KeySizeWords = 3 can be used only with wordSizeBits = 24 or wordSizeBits = 32 or "
                "wordSizeBits = 48 or wordSizeBits = 64");
        case ksw4:
            if (size != wsb48) return 4;
            throw Exception(
                "KeySizeWords = 4 can be used only with wordSizeBits = 16 or wordSizeBits = 24 or "
                "wordSizeBits = 32 or wordSizeBits = 64");
    }
    throw Exception("Unknown SPECK key size");
}

}  // namespace

TSPECKEncryption::TSPECKEncryption()
    : TBlockCipherComponent(
          {status::speck_missing_iv, status::speck_partial_block, status::speck_bad_padding}) {}

TSPECKEncryption::TSPECKEncryption(TSPECKWordSizeBits word_size, TSPECKKeySizeWords key_words,
                                   TextView key, TSPECKType type, TPaddingMode padding,
                                   TConvertType format, TUnicode uni)
    : TSPECKEncryption() {
    // The word size must come first, because `SetKeySizeWords` checks against it: set the other
    // way round, `wsb48` with `ksw2` would be refused against the starting `wsb32`. The key
    // follows once both are known.
    SetWordSizeBits(word_size);
    SetKeySizeWords(key_words);
    SetKey(key);
    SetType(type);
    SetPaddingMode(padding);
    SetOutputFormat(format);
    SetUnicode(uni);
}

TSPECKEncryption::TSPECKEncryption(TSPECKWordSizeBits word_size, TSPECKKeySizeWords key_words,
                                   TextView key, TSPECKType type, TPaddingMode padding,
                                   TConvertType format, TUnicode uni, TextView iv)
    : TSPECKEncryption(word_size, key_words, key, type, padding, format, uni) {
    SetIVMode(TIVMode::userdefined);
    SetIV(iv);
}

void TSPECKEncryption::SetKeySizeWords(TSPECKKeySizeWords words) {
    // Called only for its exception; when it throws, the old number of words stays.
    word_count(words, FWordSizeBits);
    FKeySizeWords = words;
}

std::size_t TSPECKEncryption::KeySize() const {
    // Checks the pair again, since the word size may have changed after the key words. The
    // starting settings give 32 / 8 * 4 = 16 bytes.
    return bit_count(FWordSizeBits) / 8 * word_count(FKeySizeWords, FWordSizeBits);
}

std::size_t TSPECKEncryption::BlockSize() const {
    // Independent of the key words: 48-bit words give 48 / 8 * 2 = 12 bytes.
    return bit_count(FWordSizeBits) / 8 * 2;
}

TSPECKEncryption::Mode TSPECKEncryption::BlockMode() const {
    switch (FType) {
        case TSPECKType::stECB: return Mode::ecb;
        case TSPECKType::stCBC: return Mode::cbc;
        case TSPECKType::stOFB: return Mode::ofb;
    }
    throw Exception("Unknown SPECK mode");
}

std::unique_ptr<BlockCipher> TSPECKEncryption::MakeCipher(ByteView key) const {
    // The number of key words is not passed on, so the length of `key` has to carry it: with
    // 32-bit words, 16 bytes mean four.
    return make_speck(bit_count(FWordSizeBits), key);
}

}  // namespace vexlo
