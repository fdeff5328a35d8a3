/*
 * Compares the digests that the hash page shows with those of Qt's own SHA-3 and with known SHAKE
 * values. Classical digests are taken of a text and of a file with the same bytes, extended ones
 * of an empty text at a chosen size.
 */
#include <QCryptographicHash>

#include "tests/app/Program.h"

namespace vexlo::test {
namespace {

TEST(SHA3Page, ClassicalDigestsOfTextsAndFiles) {
    Program app;
    // Qt's toPlainText turns a no-break space into an ordinary one, which would give the text
    // another digest than the file.
    const QString text = QString("two\nlines,\u00A0é");
    app.Type("SHAMemo1", text);
    app.Type("SHAEdit1", app.Write("same", text.toUtf8()));
    EXPECT_FALSE(app.Find("CHKENALL")->isEnabled());
    EXPECT_FALSE(app.Find("SHAEdit2")->isVisible());

    using Hash = QCryptographicHash;
    const auto digest = [&](Hash::Algorithm hash) { return Hash::hash(text.toUtf8(), hash); };
    const std::tuple<QString, QString, QString> cases[] = {
        {"224 bits", "hexa", digest(Hash::Sha3_224).toHex().toUpper()},
        {"256 bits", "base64", digest(Hash::Sha3_256).toBase64()},
        {"384 bits", "hexa", digest(Hash::Sha3_384).toHex().toUpper()},
        {"512 bits", "base64Url", digest(Hash::Sha3_512).toBase64(QByteArray::Base64UrlEncoding)},
    };
    for (const auto& [length, format, expected] : cases) {
        app.Choose("SHACMBLEN", length);
        app.Choose("SHACMBFRMT", format);
        app.Click("SHAHshBtn");
        app.Click("SHAHshFleBtn");
        EXPECT_EQ(app.Shows("SHAMemo2"), expected);
        EXPECT_EQ(app.Shows("SHAMemo3"), expected);
    }

    app.Type("SHAEdit1", app.Home("Downloads"));
    app.Click("SHAHshFleBtn");
    EXPECT_EQ(app.Told(), "The file does not exist !");
}

TEST(SHA3Page, ExtendedDigestsAndTheirSizes) {
    Program app;
    app.Choose("SHACMBTYPE", "Extended");
    // The size counts bytes, so 6 gives 12 hexa digits.
    app.Type("SHAEdit2", "6");
    app.Click("SHAHshBtn");
    EXPECT_EQ(app.Shows("SHAMemo2"), "7F9C2BA4E88F");  // SHAKE128 of nothing, FIPS 202
    app.Choose("SHACMBSIZE", "512");
    app.Click("SHAHshBtn");
    EXPECT_EQ(app.Shows("SHAMemo2"), "46B9DD2B0BA8");

    // 536870913 is one more than 2^29, and the last number does not fit in 32 bits. A refused size
    // leaves the earlier digest in place.
    for (const char* size : {"0", "-1", "six", "", "536870913", "99999999999"}) {
        app.Type("SHAEdit2", size);
        app.Click("SHAHshBtn");
        EXPECT_TRUE(app.Told().startsWith("The size must be")) << size;
        EXPECT_EQ(app.Shows("SHAMemo2"), "46B9DD2B0BA8");
    }
}

}  // namespace
}  // namespace vexlo::test
