/*
 * Supplies what the general cipher page needs for SPECK: the captions and lists, the length of the
 * key, and the calls into the component. The one list of key lengths selects a word size and a
 * number of key words together, through a table indexed by the item's position. SetupSPKEncryption
 * passes these choices and the key to the component that the text and file operations then use.
 */
#include "app/pages/SPECKPage.h"

#include "app/pages/formats_by_position.h"

namespace vexlo {
namespace {

// What one item of the key list stands for. The characters are the key's bits divided by 8: (24,
// 3) has 24 * 3 = 72 bits, so 9 characters.
struct Variant {
    TSPECKWordSizeBits word_size;
    TSPECKKeySizeWords key_words;
    int key_characters;
};

using enum TSPECKWordSizeBits;
using enum TSPECKKeySizeWords;

// In the same order as variant_items, since only the position links the two: item 5, "(48, 2)",
// must find {wsb48, ksw2, 12}. Add or move entries in both.
constexpr Variant variants[] = {
    {wsb16, ksw4, 8},  {wsb24, ksw3, 9},  {wsb24, ksw4, 12}, {wsb32, ksw3, 12}, {wsb32, ksw4, 16},
    {wsb48, ksw2, 12}, {wsb48, ksw3, 18}, {wsb64, ksw2, 16}, {wsb64, ksw3, 24}, {wsb64, ksw4, 32},
};

QStringList variant_items() {
    return {"(16, 4)", "(24, 3)", "(24, 4)", "(32, 3)", "(32, 4)",
            "(48, 2)", "(48, 3)", "(64, 2)", "(64, 3)", "(64, 4)"};
}

}  // namespace

SPECKPage::SPECKPage(const PageContext& context)
    : CipherPage(context, {.caption = "SPECK",
                           .prefix = "SPK",
                           .modes = {{"ECB", "CBC", "OFB"}, 0, 2},
                           .formats = {{"hexa", "base32", "base64", "base64url", ""}, 0, 3},
                           .key_lengths = {variant_items(), 0, 9},
                           .build = TETethSPECKInformation,
                           .read = CopySPKSpecks}) {
    setObjectName("TabItem9");
    NamePanel("Panel4", 15);
}

void SPECKPage::SetupSPKEncryption() {
    using enum TSPECKType;
    const Variant variant = key_length_.Of(variants);
    SPECKEncryption1.SetType(mode_.Of({stECB, stCBC, stOFB}));
    // Goes by position and not by label: item 1, shown as "base32", selects base64.
    SPECKEncryption1.SetOutputFormat(format_.Of(formats_by_position));
    SPECKEncryption1.SetWordSizeBits(variant.word_size);
    SPECKEncryption1.SetKeySizeWords(variant.key_words);
    SPECKEncryption1.SetKey(Key());
}

int SPECKPage::KeyCharacters() const {
    return key_length_.Of(variants).key_characters;
}

void SPECKPage::EncryptFile(const FilePaths& paths) {
    SPECKEncryption1.EncryptFileW(paths.plain, paths.encrypted);
}

void SPECKPage::DecryptFile(const FilePaths& paths) {
    SPECKEncryption1.DecryptFileW(paths.encrypted, paths.plain);
}

// The items are not numbers, so a record keeps the position.
int SPECKPage::RecordedKeyLength() const {
    return key_length_.Index();
}

// The inverse of RecordedKeyLength. A position outside the list gives an empty text.
QString SPECKPage::KeyLengthItem(int recorded) const {
    return key_length_.box->itemText(recorded);
}

}  // namespace vexlo
