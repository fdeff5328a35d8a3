#include "app/shell/paths.h"

#include <QFile>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>

#include "crypto/files/FileReplacement.h"

namespace vexlo {

qsizetype InStrRev(const QString& text, QChar character) {
    const qsizetype index = text.lastIndexOf(character);
    return index < 0 ? -1 : index + 1;
}

QString trim(const QString& text) {
    return trim(QStringView(text)).toString();
}

QStringView trim(QStringView text) {
    while (!text.isEmpty() && text.front() <= u' ') text = text.sliced(1);
    while (!text.isEmpty() && text.back() <= u' ') text.chop(1);
    return text;
}

QString file_name_of(const QString& path) {
    return path.sliced(std::max<qsizetype>(InStrRev(path, FILE_DELIM), 0));
}

QString extension_of(const QString& path) {
    const qsizetype dot = InStrRev(path, u'.');
    return dot > InStrRev(path, FILE_DELIM) ? path.sliced(dot - 1) : QString();
}

QString without_extension(const QString& path) {
    return path.chopped(extension_of(path).size());
}

QString join_path(const QString& folder, const QString& name) {
    return folder.endsWith(FILE_DELIM) ? folder + name : folder + FILE_DELIM + name;
}

namespace {

enum class Shows { itself, as_a_break, as_nothing };

/// Calls `take(code point, its UTF-16 units, how it shows)` for each code point of `text`: by code
/// point, so that a format character beyond the first plane is seen too. A lone surrogate shows as
/// nothing, and has no name on disk.
void for_each_code_point(const QString& text, auto take) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        char32_t code = text[at].unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(code) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[at], text[at + 1]);
            length = 2;
        }
        Shows shows = Shows::itself;
        switch (QChar::category(code)) {
            case QChar::Other_Control:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph: shows = Shows::as_a_break; break;
            case QChar::Other_Format:
            case QChar::Other_Surrogate: shows = Shows::as_nothing; break;
            default: break;
        }
        take(code, QStringView(text).sliced(at, length), shows);
        at += length - 1;
    }
}

/// More would open a gap that can push the rest of a name out of sight.
constexpr int most_spaces_in_a_row = 2;

/// Characters that draw nothing: the Hangul fillers, the blank Braille pattern, the combining
/// grapheme joiner and the Khmer inherent vowels.
bool is_blank_letter(char32_t code) {
    return code == 0x115F || code == 0x1160 || code == 0x3164 || code == 0xFFA0 || code == 0x2800 ||
           code == 0x034F || code == 0x17B4 || code == 0x17B5;
}

}  // namespace

bool is_plain_file_name(const QString& name) {
    if (name.isEmpty() || name == "." || name == ".." || is_temporary_name(name)) return false;
    // A name with an extension could push a false one into view with wide or many blanks:
    // "invoice.pdf" + no-break spaces + ".exe".
    const bool has_extension = name.contains(u'.');
    bool plain = true;
    int spaces_in_a_row = 0;
    for_each_code_point(name, [&](char32_t code, QStringView, Shows shows) {
        const bool is_space = QChar::category(code) == QChar::Separator_Space;
        // A mark on a space draws at most an accent over a gap, and would part a run of them.
        const bool marks_a_space =
            spaces_in_a_row > 0 && QChar::category(code) == QChar::Mark_NonSpacing;
        spaces_in_a_row = is_space ? spaces_in_a_row + 1 : 0;
        plain = plain && shows == Shows::itself && code != FILE_DELIM.unicode() &&
                !is_blank_letter(code) && !marks_a_space &&
                spaces_in_a_row <= most_spaces_in_a_row &&
                !(is_space && code != u' ' && has_extension);
    });
    return plain && QFile::encodeName(name).size() <= NAME_MAX;
}

bool is_temporary_name(const QString& name) {
    return vexlo::is_temporary_name(QFile::encodeName(name).toStdString());
}

QString temporary_name_refusal(const QString& name) {
    return "\"" + shown_plainly(name) +
           "\" is named as Vexlo names its hidden temporary files (\".vexlo-\" and digits), which "
           "nothing from outside may take.";
}

QString shortened_in_the_middle(const QString& name, qsizetype most) {
    if (name.size() <= most) return name;
    const QString extension = extension_of(name);
    // The end keeps the extension whole, and a little of what stands before it.
    qsizetype tail = std::clamp(extension.size() + most / 4, (most - 1) / 2, most * 3 / 4);
    qsizetype head = most - 1 - tail;
    // On whole characters: not between the halves of a surrogate pair, nor a letter and its accent.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    characters.setPosition(head);
    if (!characters.isAtBoundary()) head = characters.toPreviousBoundary();
    characters.setPosition(name.size() - tail);
    if (!characters.isAtBoundary()) tail = name.size() - characters.toNextBoundary();
    return name.left(head) + u'\u2026' + name.right(tail);
}

QString shown_plainly(const QString& text, qsizetype longest) {
    QString shown;
    bool cut = false;
    bool in_a_gap = false;  // Whether the last that showed was a blank, a break or a space.
    for_each_code_point(text, [&](char32_t code, QStringView units, Shows shows) {
        if (cut || shows == Shows::as_nothing) return;
        // A run of blanks of any kind is one space, or it could push a false extension out of
        // sight: "invoice.pdf", ninety blanks, ".exe".
        const bool gap = shows == Shows::as_a_break || is_blank_letter(code) ||
                         QChar::category(code) == QChar::Separator_Space;
        if (gap) units = in_a_gap ? QStringView() : u" ";
        in_a_gap = gap;
        cut = shown.size() + units.size() > longest;
        if (!cut) {
            shown += units;
            return;
        }
        // Nor what it would have gone on with: an accent, the second half of a flag.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, QString(shown).append(units));
        characters.setPosition(shown.size());
        if (!characters.isAtBoundary()) shown.truncate(characters.toPreviousBoundary());
    });
    return cut ? trim(shown) + u'…' : trim(shown);
}

}  // namespace vexlo
