/*
 * Checks the line-by-line texts that carry a page's settings, both as they are built and as they
 * are read back into a page, and also the key substitution and the message descriptions. The
 * functions are called directly on fixed tables of input and expected output.
 */
#include "app/shell/information_text.h"

#include "app/exchange/key_substitution.h"
#include "app/exchange/messages.h"
#include "app/shell/text_form.h"
#include "tests/app/Program.h"

namespace vexlo::test {
namespace {

QStringList lines(const char* text) {
    return QString(text).split('\n');
}

TEST(InformationText, LayoutsAreByteExact) {
    const CipherState cipher{
        {"CBC", "hexa", "128"}, " Ké", "plain", "r1\n\nr3", "t", "/s", "/o", ""};
    CipherState bare = cipher;
    bare.result.clear();
    const RSAState rsa{{"v1.5", "base32", "3072 bits"}, "N", "D", "E", "c", "", "s1\ns2", "/p"};
    // Classical writes a single space in each place where Extended writes 512 and 64. The text
    // "a\n" counts as two lines, the second empty.
    const SHA3State classical{{"Classical", "hexa", "224 bits"}, "512", "64", "a\n", "", "f", "/p"};
    SHA3State extended = classical;
    extended.choices.mode = "Extended";

    // AES GCM, RSA and SHA3 put a line count before a text of several lines: "r1\n\nr3" gives 3,
    // and an empty text gives 0 and no lines. SPECK writes its result without a count.
    const std::pair<QStringList, QByteArray> cases[] = {
        {TETethAESInformation(bare), "AES\nCBC\nhexa\n128\n Ké\n/o"},
        {TETethSPECKInformation(cipher), "SPECK\nCBC\nhexa\n128\n Ké\nr1\n\nr3\n/o"},
        {TETethSalsaInformation(bare), "Salsa\nCBC\nhexa\n128\n Ké\n/o"},
        {TETethAESGCMInformation(cipher), "AES GCM\nCBC\nhexa\n128\n Ké\n3\nr1\n\nr3\n1\nt\n/o\n"},
        {TETethRSAInformation(rsa),
         "RSA\n3072 bits\nbase32\nv1.5\nN\nD\nE\n1\nc\n0\n2\ns1\ns2\n/p"},
        {TETethSHA3Information(classical),
         "SHA3\nClassical\nhexa\n224 bits\n \n \n2\na\n\n0\n1\nf\n/p"},
        {TETethSHA3Information(extended),
         "SHA3\nExtended\nhexa\n224 bits\n512\n64\n2\na\n\n0\n1\nf\n/p"},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(to_byte_form(text), "\xEF\xBB\xBF" + bytes);
        EXPECT_EQ(from_byte_form("\xEF\xBB\xBF" + bytes), text);
    }
    EXPECT_EQ(from_byte_form("a\r\nb\rc\n"), QStringList({"a", "b", "c", ""}));

    // Fields are found by their line, so a key with a line break would shift all that follow, and
    // is refused.
    bare.key = "two\nlines";
    EXPECT_THROW((void)TETethAESInformation(bare), Exception);
}

TEST(InformationText, PathsLandInTheGivenFolder) {
    // Only the last part of the sent path is used, trimmed of spaces, so ../../x.enc lands in /in.
    // The source is the same path without .enc.
    const std::tuple<QString, QString, QString, QString> cases[] = {
        {"/in/", "/home/a/ my photo.jpg.enc ", "/in/my photo.jpg.enc", "/in/my photo.jpg"},
        {"/in", "../../x.enc", "/in/x.enc", "/in/x"},
        {"/in.box/", "/a.b/plain", "/in.box/plain", "/in.box/plain"},
    };
    for (const auto& [folder, path, output, source] : cases) {
        CipherState page;
        CopySalsaSpecks(lines("Salsa\nCBC\nhexa\n128\nK") << path, folder, page);
        EXPECT_EQ(page.output_path, output);
        EXPECT_EQ(page.source_path, source);
    }
}

TEST(InformationText, ADamagedTextEndsWhereItBreaks) {
    // After the key come, in turn: nothing, a line count that is no number, a negative one, one
    // larger than the text, one too big for 32 bits, a tag count of 3 with two lines left, and a
    // missing tag path.
    for (const char* tail : {"", "\nx\n0\n/o\n/t", "\n-1\n0\n/o\n/t", "\n2000000000\n0\n/o\n/t",
                             "\n99999999999999\n0\n/o\n/t", "\n0\n3\n/o\n/t", "\n0\n0\n/o"}) {
        CipherState page{{}, "old", "plain", "result", "tag", "/s", "/o", "/t"};
        const QStringList text = (QString("AES GCM\nECB\nhexa\n128\nnew") + tail).split('\n');
        EXPECT_EQ(raised_message([&] { CopyAESGCMSpecks(text, "/in", page); }),
                  "AES GCM Specification Text Not Received from Device.");
        // The key was read before the break and the old result is cleared, but the paths stay: a
        // newly read output path would be /in/o.
        EXPECT_EQ(QStringList({page.key, page.plain, page.result, page.output_path, page.tag_path}),
                  QStringList({"new", "plain", "", "/o", "/t"}))
            << tail;
    }
}

TEST(KeySubstitution, IsTheTableThatZipsWereMadeWith) {
    // The 26 letters give 26 signs; the space and é have no entry and are dropped, in both
    // directions.
    EXPECT_EQ(ConvertPassword("ABCDEFGHIJKLMNOPQRSTUVWXYZ é"), "aOdM<pP>#R+N:zFj4kJw,tl)Q(");
    EXPECT_EQ(UnConvertPassword("aOdM<pP>#R+N:zFj4kJw,tl)Q( é"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST(Messages, DescriptionsAreSplitByTheirKind) {
    using enum MessageKind;
    // The sender follows the last separator, so a file name may itself hold " - ". Lower-case text
    // is no known kind, yet its file name is still read.
    const std::tuple<QString, MessageKind, QString, QString> cases[] = {
        {"FEncra|b - c.enc - anne-marie", page_file, "a|b - c.enc", "anne-marie"},
        {"Media../../x.mp3 - 17", media, "x.mp3", "17"},
        {"Mediax.mp3-bob", media, "x.mp3", "bob"},
        {"Media", media, "", ""},
        {"PictureVexloFileApp1:7|/a/b.png", picture, "b.png", ""},
        {"VexloVexloFileApp1:7|AES\nOFB\nhexa\n128\nKEY/KEY\n", information, "", ""},
        {"text|/a/b.txt", unknown, "b.txt", ""},
        {"", unknown, "", ""},
    };
    for (const auto& [description, kind, name, sender] : cases) {
        const Message message = parse_description(description);
        EXPECT_EQ(std::tie(message.kind, message.file_name, message.sender),
                  std::tie(kind, name, sender));
    }
    EXPECT_EQ(describe_file(page_file, "/a/b.enc", "al"), "FEncrb.enc - al");
    EXPECT_EQ(describe_for_peer(MessageKind::text, "P:1", "/a/b.txt"), "TextP:1|/a/b.txt");
}

}  // namespace
}  // namespace vexlo::test
