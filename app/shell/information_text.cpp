/*
 * Turns the state of an encryption page into a list of lines and back. `Writer` appends settings,
 * memos and paths in a fixed order; `Reader` must take them in the same order, except that paths
 * come off the end, last one first. AES, SPECK and Salsa share one layout, whose single memo has
 * no count and fills the space between the key and the path. The AES GCM, RSA and SHA3 layouts
 * hold several memos, so each of those follows a line with its number of lines.
 */
#include "app/shell/information_text.h"

#include "app/shell/paths.h"
#include "app/shell/text_form.h"

namespace vexlo {
namespace {

constexpr auto extended = "Extended";

class Writer {
public:
    template <class... Fields>
    Writer& Line(const QString& field, const Fields&... more) {
        // One field must stay one line, or the reader would take all later lines for the wrong
        // fields. Memos are split into lines instead.
        if (field.contains('\n') || field.contains('\r')) {
            throw Exception("A key or a path that holds a line break cannot be handed on.");
        }
        lines_ << field;
        (Line(more), ...);
        return *this;
    }

    Writer& Uncounted(const QString& memo) {
        lines_ << lines_of(memo);
        return *this;
    }

    Writer& Counted(const QString& memo) {
        const QStringList lines = lines_of(memo);
        lines_ << QString::number(lines.size()) << lines;
        return *this;
    }

    operator QStringList() const { return lines_; }

private:
    QStringList lines_;
};

/// Takes settings and memos from the front of a text, and paths from its back.
class Reader {
public:
    Reader(const QStringList& lines, const char* failure)
        : lines_(lines), end_(lines.size()), failure_(failure) {}

    QString Line() { return Take(1); }

    QString Counted() {
        bool is_number = false;
        const int count = Line().toInt(&is_number);
        // A line that is no number raises here; a negative count, or one beyond the lines left,
        // raises in `Take`.
        Require(is_number);
        return Take(count);
    }

    /// All but the last line.
    QString Uncounted() { return Take(end_ - next_ - 1); }

    QString LastPath(const QString& folder) {
        // Paths taken so far have lowered `end_`, so this also raises when the front has met the
        // back.
        Require(next_ < end_);
        return join_path(folder, trim(file_name_of(lines_[--end_])));
    }

private:
    void Require(bool condition) const {
        if (!condition) throw EBadInformation(failure_);
    }

    QString Take(qsizetype count) {
        // The bound is `end_`, not the size of the list, so a count cannot reach into a path
        // already taken from the back. A count of 0 gives an empty text.
        Require(count >= 0 && count <= end_ - next_);
        return lines_.sliced(std::exchange(next_, next_ + count), count).join('\n');
    }

    // A reference, so the list must outlive the reader.
    const QStringList& lines_;
    qsizetype next_ = 1;
    qsizetype end_;
    const char* failure_;
};

Writer write_head(const QString& caption, const Choices& choices) {
    return Writer().Line(caption, choices.mode, choices.format, choices.key_length);
}

void read_head(Reader& text, Choices& choices) {
    choices.mode = text.Line();
    choices.format = text.Line();
    choices.key_length = text.Line();
}

/// The plain file is offered the name of the encrypted one, less its last extension.
void read_output_path(Reader& text, const QString& folder, CipherState& page) {
    page.output_path = text.LastPath(folder);
    page.source_path = trim(without_extension(page.output_path));
}

QStringList write_uncounted(const QString& caption, const CipherState& page) {
    return write_head(caption, page.choices)
        .Line(page.key)
        .Uncounted(page.result)
        .Line(page.output_path);
}

void read_uncounted(Reader text, const QString& folder, CipherState& page) {
    page.result.clear();
    read_head(text, page.choices);
    page.key = text.Line();
    page.result = text.Uncounted();
    read_output_path(text, folder, page);
}

}  // namespace

QStringList TETethAESInformation(const CipherState& page) {
    return write_uncounted("AES", page);
}

void CopyAESSpecks(const QStringList& lines, const QString& folder, CipherState& page) {
    page.plain.clear();
    read_uncounted({lines, "AES Specification Text Not Received from Device."}, folder, page);
}

QStringList TETethSPECKInformation(const CipherState& page) {
    return write_uncounted("SPECK", page);
}

void CopySPKSpecks(const QStringList& lines, const QString& folder, CipherState& page) {
    read_uncounted({lines, "SPECK Specification Text Not Received from Device."}, folder, page);
}

QStringList TETethSalsaInformation(const CipherState& page) {
    return write_uncounted("Salsa", page);
}

void CopySalsaSpecks(const QStringList& lines, const QString& folder, CipherState& page) {
    read_uncounted({lines, "Salsa Specification Text Not Received from Device."}, folder, page);
}

QStringList TETethAESGCMInformation(const CipherState& page) {
    return write_head("AES GCM", page.choices)
        .Line(page.key)
        .Counted(page.result)
        .Counted(page.tag)
        .Line(page.output_path, page.tag_path);
}

void CopyAESGCMSpecks(const QStringList& lines, const QString& folder, CipherState& page) {
    Reader text(lines, "AES GCM Specification Text Not Received from Device.");
    page.result = page.tag = {};
    read_head(text, page.choices);
    page.key = text.Line();
    page.result = text.Counted();
    page.tag = text.Counted();
    // Written last, so taken first. It waits in a local until the output path is read too: if that
    // raises, the page keeps its old output and tag paths.
    const QString tag_path = text.LastPath(folder);
    read_output_path(text, folder, page);
    page.tag_path = tag_path;
}

QStringList TETethRSAInformation(const RSAState& page) {
    return Writer()
        .Line("RSA", page.choices.key_length, page.choices.format, page.choices.mode)
        .Line(page.modulus, page.private_exponent, page.public_exponent)
        .Counted(page.ciphertext)
        .Counted(page.message)
        .Counted(page.signature)
        .Line(page.path);
}

void CopyRSASpecks(const QStringList& lines, const QString& folder, RSAState& page) {
    Reader text(lines, "RSA Specification Text Not Received from Device.");
    page.ciphertext = page.message = page.signature = {};

    // The format and the three keys only make sense together: all of them, or none.
    RSAState keys = page;
    for (QString* field : {&keys.choices.key_length, &keys.choices.format, &keys.choices.mode,
                           &keys.modulus, &keys.private_exponent, &keys.public_exponent}) {
        *field = text.Line();
    }
    // `keys` was copied after the memos were cleared, so assigning the whole state does not bring
    // them back.
    page = keys;

    page.ciphertext = text.Counted();
    page.message = text.Counted();
    page.signature = text.Counted();
    page.path = text.LastPath(folder);
}

QStringList TETethSHA3Information(const SHA3State& page) {
    // In other modes two blanks stand in for version and size, so the number of lines stays the
    // same.
    const bool is_extended = page.choices.mode == extended;
    return write_head("SHA3", page.choices)
        .Line(is_extended ? page.version : " ", is_extended ? page.size : " ")
        .Counted(page.text)
        .Counted(page.text_digest)
        .Counted(page.file_digest)
        .Line(page.path);
}

void CopySHA3Specks(const QStringList& lines, const QString& folder, SHA3State& page) {
    Reader text(lines, "Text Not Received from Device.");
    page.text = page.text_digest = page.file_digest = {};
    read_head(text, page.choices);
    // The version line is read in every mode, to stay in step, but replaces the page's version in
    // extended mode alone: otherwise it is a blank.
    if (const QString version = text.Line(); page.choices.mode == extended) page.version = version;
    page.size = text.Line();
    page.text = text.Counted();
    page.text_digest = text.Counted();
    page.file_digest = text.Counted();
    page.path = text.LastPath(folder);
}

}  // namespace vexlo
