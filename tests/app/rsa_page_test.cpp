/*
 * Drives the RSA page as a user would, by typing, choosing and clicking, and reads the outcome
 * from its fields, the status line and the messages told. RSAMemo1 holds the plain text and
 * RSAMemo2 its ciphertext; RSAMemo3 holds the text to sign and RSAMemo4 its signature. OpenSSL
 * checks the generated keys apart from the program. Tests that need keys generate or type them
 * first, because the page opens without any.
 */
#include <openssl/bn.h>

#include "tests/app/Program.h"

namespace vexlo::test {
namespace {

// googletest builds this anew for each test, so keys made in one test do not reach the next.
class RSAPage : public testing::Test {
protected:
    RSAPage() { app.Pick("TEUnZipBtn", {VEXLO_EXAMPLES "/rsa-page.zip"}); }

    // The order is modulus, private exponent, public exponent, which is_key_pair relies on. The
    // texts come in whatever format the page shows at the moment.
    QStringList Keys() const {
        return {app.Shows("RSAEditKey1"), app.Shows("RSAEditKey2"), app.Shows("RSAEditKey3")};
    }

    Program app;
};

/// Whether (2^e)^d is 2 modulo n, with the keys read as ordinary hexadecimal numbers.
bool is_key_pair(const QStringList& keys) {
    // BN_hex2bn allocates a number only where the pointer is null, so these must start as null.
    // The four numbers belong to this function and are freed below.
    BIGNUM *n = nullptr, *d = nullptr, *e = nullptr, *x = nullptr;
    BN_hex2bn(&n, qPrintable(keys[0]));
    BN_hex2bn(&d, qPrintable(keys[1]));
    BN_hex2bn(&e, qPrintable(keys[2]));
    BN_hex2bn(&x, "2");
    BN_CTX* context = BN_CTX_new();
    // x is in turn the base, the ciphertext and the result. With n = 33, e = 3 and d = 7, 2
    // becomes 8, and 8^7 modulo 33 is 2 again.
    const bool is_pair =
        BN_mod_exp(x, x, e, n, context) && BN_mod_exp(x, x, d, n, context) && BN_is_word(x, 2);
    for (BIGNUM* number : {n, d, e, x}) BN_free(number);
    BN_CTX_free(context);
    return is_pair;
}

TEST_F(RSAPage, TheExampleZipOpensItWithoutKeys) {
    EXPECT_EQ(app.Page(), "RSA");
    auto* pages = app.Find<QTabWidget>("TabControl2");
    // The page is the current one although its tab is hidden from the tab bar.
    EXPECT_FALSE(pages->isTabVisible(pages->currentIndex()));
    EXPECT_EQ(Keys().join(""), "");
    for (const char* button : {"RSAEncBtn", "RSADecBtn", "RSASgnBtn", "RSAVerfBtn"}) {
        app.Type("RSAMemo1", "");
        app.Click(button);
        EXPECT_EQ(app.Status(), "You must Enter or Generate a Key.");
        EXPECT_TRUE(app.HasFocus("RSAGenKeyBtn"));
    }
}

TEST_F(RSAPage, EncryptsSignsAndVerifiesInEveryFormat) {
    app.Click("RSAGenKeyBtn");
    EXPECT_EQ(app.Status(), "Generating Keys Finished.");
    // Read while the page shows hexa, the only format that is_key_pair can parse.
    const QStringList keys = Keys();
    EXPECT_TRUE(is_key_pair(keys));

    // Ends on hexa, the format the keys were read in, so that they can be compared letter for
    // letter after three other formats.
    const std::pair<QString, QString> cases[] = {
        {"base64", "v1.5"}, {"base32", "OAEP/PSS"}, {"base64url", "v1.5"}, {"hexa", "OAEP/PSS"}};
    for (const auto& [format, type] : cases) {
        app.Choose("RSACMBFormt", format);
        app.Choose("RSACMBType", type);
        app.Type("RSAMemo1", "Привет 😀");
        app.Click("RSAEncBtn");
        // Emptied so that the text found afterwards can only come from the decryption.
        app.Type("RSAMemo1", "");
        app.Click("RSADecBtn");
        EXPECT_EQ(app.Shows("RSAMemo1"), "Привет 😀");
        EXPECT_EQ(app.Status(), "RSA Decryption Complete.");

        app.Type("RSAMemo3", "pay 10");
        app.Click("RSASgnBtn");
        app.Click("RSAVerfBtn");
        EXPECT_EQ(app.Status(), "Verification Complete");
        // Editing the signed text withdraws the verdict on the old one at once; the old signature
        // then fails on the new text.
        app.Type("RSAMemo3", "pay 99");
        EXPECT_EQ(app.Status(), "");
        app.Click("RSAVerfBtn");
        EXPECT_EQ(app.Status(), "Verification Failed");
    }
    EXPECT_EQ(Keys(), keys);

    // 3072 bits are 384 bytes, or 768 hexa digits, which the generated modulus does not have.
    app.Choose("RSACMBKEYLEN", "3072 bits");
    app.Click("RSAEncBtn");
    EXPECT_EQ(app.Told(), "Modulus length incorrect, must be 768");
}

// Under e = 1 the padded message would come out as the "ciphertext".
TEST_F(RSAPage, RefusesAPublicExponentOfZeroOneOrAnEvenNumber) {
    app.Click("RSAGenKeyBtn");
    app.Type("RSAMemo3", "pay 10");
    app.Click("RSASgnBtn");
    const QString signature = app.Shows("RSAMemo4");
    // In hexa these are 0, 1, 2, 65536 and an even number far beyond 64 bits. Encryption and
    // verification must both refuse them.
    for (const char* exponent :
         {"000000", "000001", "000002", "010000", "01000000000000000000000000000000"}) {
        app.Type("RSAEditKey3", exponent);
        app.Type("RSAMemo1", "plain");
        app.Type("RSAMemo2", "");
        app.Click("RSAEncBtn");
        EXPECT_EQ(app.Told(), "The public exponent must be an odd number greater than 1!")
            << exponent;
        EXPECT_EQ(app.Shows("RSAMemo2"), "");
        app.Type("RSAMemo4", signature);
        app.Click("RSAVerfBtn");
        EXPECT_EQ(app.Told(), "The public exponent must be an odd number greater than 1!")
            << exponent;
        EXPECT_NE(app.Status(), "Verification Complete");
    }
    // 3 is the smallest exponent accepted. It no longer fits the private key, so only encryption
    // is tried, whose result has as many hexa digits as the modulus.
    app.Type("RSAEditKey3", "000003");
    app.Click("RSAEncBtn");
    EXPECT_EQ(app.Status(), "RSA Encryption Complete.");
    EXPECT_EQ(app.Shows("RSAMemo2").size(), app.Shows("RSAEditKey1").size());
}

TEST_F(RSAPage, ABlankPrivateKeyStandsOnlyForThatOfTheSameModulus) {
    app.Click("RSAGenKeyBtn");
    // Signing still works with the field empty, and after a change of format, as long as the
    // modulus is the one the private key was made with.
    app.Type("RSAEditKey2", "");
    app.Choose("RSACMBFormt", "base64");
    app.Click("RSASgnBtn");
    app.Click("RSAVerfBtn");
    EXPECT_EQ(app.Status(), "Verification Complete");

    QString other = app.Shows("RSAEditKey1");
    // Swapping to A, or to B where A stood, changes the modulus whatever letter was there and
    // keeps its length.
    other[9] = other[9] == 'A' ? 'B' : 'A';
    app.Type("RSAEditKey1", other);
    app.Click("RSASgnBtn");
    EXPECT_EQ(app.Told(), "You must Enter the Private Key that belongs to this Public Key.");
}

TEST_F(RSAPage, AFormatChangeConvertsAllKeysOrNone) {
    app.Type("RSAEditKey1", "FBFF");
    // Three digits make no whole number of bytes. FBFF could be converted alone, but one bad key
    // holds back the others and the format.
    app.Type("RSAEditKey2", "ABC");
    app.Choose("RSACMBFormt", "base64");
    EXPECT_EQ(app.Told(), "error : the text is not valid hexa!");
    EXPECT_EQ(Keys(), QStringList({"FBFF", "ABC", ""}));
    EXPECT_EQ(app.Shows("RSACMBFormt"), "hexa");
}

TEST_F(RSAPage, ASavedResultIsRecordedWithItsKeys) {
    app.Choose("RSACMBFormt", "base32");
    app.Click("RSAGenKeyBtn");
    const QStringList keys = Keys();
    app.Type("RSAMemo1", "for later");
    app.Click("RSAEncBtn");
    const QString path = app.Home("result.txt");

    // What gets saved depends on the field last entered: a key field is refused, while RSAMemo1
    // leads to the result in RSAMemo2.
    app.Click("RSAEditKey1");
    app.Type("RSAEdit4", path);
    app.Click("RSASavFleBtn");
    EXPECT_TRUE(app.Status().startsWith("Click in"));
    EXPECT_FALSE(QFile::exists(path));

    app.Type("RSAMemo1", "");
    app.Click("RSASavFleBtn");
    EXPECT_EQ(app.Status(), "File: " + path + " Saved.");
    const QString saved = app.Shows("RSAMemo2");
    EXPECT_EQ(content_of(path), "\xEF\xBB\xBF" + saved.toLatin1());
    app.Click("RSASavFleBtn");
    EXPECT_EQ(app.Told(), "This File already exists !");

    app.Restart();
    EXPECT_FALSE(content_of(app.Data("VexloHist.cds")).contains(keys[1].left(20).toLatin1()));
    app.ClickRow("ListBox2", 0);
    // The file, which is both source and output, is kept as a preview like any source.
    EXPECT_EQ(app.Shows("OrgMemo"), saved);
    app.Click("TSelectBtn");
    EXPECT_EQ(app.Page(), "RSA");
    EXPECT_EQ(Keys(), keys);
    // The ciphertext came back with the keys, so nothing has to be entered before decrypting.
    app.Click("RSADecBtn");
    EXPECT_EQ(app.Shows("RSAMemo1"), "for later");
}

}  // namespace
}  // namespace vexlo::test
