/*
 * Pins down which file names are accepted, how a long name is shortened around an ellipsis and how
 * a text is flattened to one printable line. The tests are tables of input and expected result, so
 * a new case is one more row. Expectations do not end a loop, so one run shows each row that
 * fails.
 */
#include "app/shell/paths.h"

#include <climits>

#include <gtest/gtest.h>

namespace vexlo::test {
namespace {

TEST(PlainFileName, RefusesWhatCouldMisleadOrEscape) {
    // The limit is counted in bytes of UTF-8, not in characters. With the 255 of Linux, 255
    // letters pass and 256 fail; 255 / 2 gives 127 é, or 254 bytes, which pass, and one more makes
    // 256.
    const QString longest(NAME_MAX, u'a');
    const QString two_byte_letters(NAME_MAX / 2, QChar(0xE9));  // "é" is two bytes in UTF-8
    // Two ordinary spaces in a row pass and three fail, while one U+3000 is already too much. An
    // accent passes on a letter but not on a space. Names of the form .vexlo-5-1 are refused
    // whatever their case and with a dot and a space behind them; a real extension makes them
    // ordinary again.
    const std::pair<QString, bool> cases[] = {
        {"report.pdf.enc", true},
        {QString::fromUtf8("Téléchargé 日本.txt"), true},
        {QString::fromUtf8("emoji \U0001F600.png"), true},
        {longest, true},
        {two_byte_letters, true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"tab\there", false},
        {longest + "a", false},
        {two_byte_letters + QChar(0xE9), false},
        {QString::fromUtf8("invoice\u202Efdp.exe"), false},
        {QString::fromUtf8("zero\u200Bwidth.enc"), false},
        {QString::fromUtf8("joiner\u200Dname"), false},
        {QString::fromUtf8("bom\uFEFFname"), false},
        {QString::fromUtf8("line\u2028break.enc"), false},
        {QString::fromUtf8("para\u2029break.enc"), false},
        {QString::fromUtf8("tag\U000E0041name"),
         false},  // a format character beyond the first plane
        {QString("lone") + QChar(0xD800), false},
        {QChar(0xDC00) + QString("low"), false},
        // What looks blank, and pushes a false extension into view.
        {QString::fromUtf8("two  spaces.txt"), true},
        {QString::fromUtf8("no\u00A0break"), true},
        {QString::fromUtf8("three   spaces.txt"), false},
        {QString::fromUtf8("invoice.pdf\u3164\u3164\u3164.desktop"), false},
        {QString::fromUtf8("\u2800\u2800\u2800.exe"), false},
        {QString::fromUtf8("a\u115Fb"), false},
        {QString::fromUtf8("a\u1160b"), false},
        {QString::fromUtf8("a\uFFA0b"), false},
        {"report.pdf" + QString(40, QChar(0xA0)) + ".exe", false},
        {QString::fromUtf8("report.pdf\u3000.exe"), false},
        {QString::fromUtf8("report.pdf\u2003 .exe"), false},
        {QString::fromUtf8("a\u00A0\u2003\u3000b"), false},
        {"report.pdf" + QString::fromUtf8(" \u034F").repeated(40) + ".exe", false},
        {"report.pdf  " + QString(30, QChar(0x17B4)) + ".exe", false},
        {QString::fromUtf8("a \u0301b"), false},
        {QString::fromUtf8("caf\u00E9 cre\u0300me.txt"), true},
        // The hidden files that writes wait in, as a disk that ignores case names them.
        {".vexlo-5", false},
        {".vexlo-5-1", false},
        {".vexlo-5-j3", false},
        {".Vexlo-5-B3. ", false},
        {".vexlo-5-1.enc", true},
        {".vexlo-", true},
        {"vexlo-5-1", true},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(is_plain_file_name(name), plain) << name.toStdString();
}

TEST(ShortenedInTheMiddle, KeepsTheExtensionInSight) {
    // Each is one visible character of two UTF-16 units, so a cut by units alone could fall inside
    // it.
    const QString emoji = QString::fromUtf8("\U0001F600"), accented = QString::fromUtf8("e\u0301");
    // The 20 units include the ellipsis: 30 letters become 10 + 1 + 9. A long extension takes its
    // room from the head: 6 + 1 + 13. Where a cut would split a character, that side gives up a
    // unit, so the emoji row ends at 10 + 1 + 8 = 19 and the accented row at 9 + 1 + 8 = 18.
    const std::pair<QString, QString> cases[] = {
        {"report.pdf", "report.pdf"},
        {QString(20, u'a'), QString(20, u'a')},
        {QString(30, u'a') + ".pdf.desktop", "aaaaaa\u2026a.pdf.desktop"},
        {QString(30, u'a'), QString(10, u'a') + u'\u2026' + QString(9, u'a')},
        // No surrogate pair is cut in two, nor a letter from its accent.
        {QString(8, u'a') + emoji.repeated(10) + ".txt",
         "aaaaaaaa" + emoji + u'\u2026' + emoji.repeated(2) + ".txt"},
        {'a' + accented.repeated(15),
         'a' + accented.repeated(4) + u'\u2026' + accented.repeated(4)},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(shortened_in_the_middle(name, 20), shown) << name.toStdString();
        EXPECT_LE(shortened_in_the_middle(name, 20).size(), 20);
    }
}

TEST(ShownPlainly, KeepsWhatShowsAndBreaksNoLine) {
    // What the name check refuses is repaired here: invisible characters and lone surrogates are
    // dropped, and a run of blanks or line breaks becomes one space, or nothing at the end of the
    // text. In the last row seven such characters between a and b leave one space.
    const std::pair<QString, QString> cases[] = {
        {QString::fromUtf8("anne-marie Lef\u00E8vre \u65E5\u672C"),
         QString::fromUtf8("anne-marie Lef\u00E8vre \u65E5\u672C")},
        {QString("mallory") + QChar(0x202E) + "exe.fdp", "malloryexe.fdp"},
        {QString::fromUtf8("zero\u200Bwidth\U000E0041"), "zerowidth"},
        {"two\r\nlines", "two lines"},
        {QString::fromUtf8("line\u2028\tbreak\u2029"), "line break"},
        {QString::fromUtf8("emoji \U0001F600"), QString::fromUtf8("emoji \U0001F600")},
        {QString("lone") + QChar(0xD800), "lone"},
        // Runs of blanks of every kind are one space, however long.
        {"invoice.pdf" + QString(90, u'\u2800') + ".exe", "invoice.pdf .exe"},
        {QString::fromUtf8("a\u3000\u00A0 \u3164\u115F\r\nb  c"), "a b c"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(shown_plainly(text), shown) << text.toStdString();
}

TEST(ShownPlainly, CutsALongTextWithoutHalvingACharacter) {
    const QString face = QString::fromUtf8("\U0001F600");
    // The ellipsis comes on top of longest_shown units. An emoji, an accented letter or a flag
    // that would straddle the limit goes as a whole, and a space left at the cut goes too. Dropped
    // characters do not count towards the limit, so a million of them still leave room for "end".
    const std::pair<QString, QString> cases[] = {
        {QString(longest_shown, u'a'), QString(longest_shown, u'a')},
        {QString(longest_shown + 1, u'a'), QString(longest_shown, u'a') + u'…'},
        {QString(longest_shown - 1, u'a') + face, QString(longest_shown - 1, u'a') + u'…'},
        {QString(longest_shown - 1, u'a') + QString::fromUtf8("e\u0301"),
         QString(longest_shown - 1, u'a') + u'…'},
        {QString(longest_shown - 2, u'a') + QString::fromUtf8("\U0001F1E9\U0001F1EA"),
         QString(longest_shown - 2, u'a') + u'…'},
        {QString(longest_shown - 1, u'a') + "\n\n" + QString(1 << 20, u'b'),
         QString(longest_shown - 1, u'a') + u'…'},
        {QString(1 << 20, u'\u202E') + "end", "end"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(shown_plainly(text), shown);
    // A limit given by the caller replaces longest_shown, and a text of exactly that length gets
    // no ellipsis.
    EXPECT_EQ(shown_plainly(QString(300, u'a'), 300), QString(300, u'a'));
}

}  // namespace
}  // namespace vexlo::test
