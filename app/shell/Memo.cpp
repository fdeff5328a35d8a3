/*
 * Stores text in a plain text editor with very long lines cut into several paragraphs, and puts
 * them together again on the way out. SetContent and pasting both go through insert_folded, which
 * marks each cut it makes; Content and copying both go through unfolded, which leaves the marked
 * breaks out. Any new way in or out must use the same pair, or the folds would show up as line
 * feeds in the text.
 */
#include "app/shell/Memo.h"

#include <QFontDatabase>
#include <QMimeData>
#include <QTextBlock>

namespace vexlo {
namespace {

constexpr qsizetype longest_paragraph = 16 << 10;

/// Set in the format of a paragraph break that is a fold. Undo and redo carry it along.
constexpr int fold_property = QTextFormat::UserProperty;

void insert_folded(QTextCursor& cursor, QStringView text) {
    QTextCharFormat fold;
    fold.setProperty(fold_property, true);

    // Makes the whole insertion a single step for undo.
    cursor.beginEditBlock();
    while (text.size() > longest_paragraph) {
        // Cuts after the last line feed within reach, where a real break needs no fold. Without
        // one the result is -1 + 1 = 0, and the line itself must be cut: 20000 characters become
        // 16384, a fold and 3616.
        qsizetype length = text.first(longest_paragraph).lastIndexOf(u'\n') + 1;
        const bool is_one_line = length == 0;
        if (is_one_line) {
            const QChar last = text[longest_paragraph - 1];
            // Leaves the last character for the next piece if the cut would part a surrogate pair,
            // or a carriage return from its line feed, which would then count as two breaks.
            length = longest_paragraph - (last.isHighSurrogate() || last == u'\r' ? 1 : 0);
        }
        cursor.insertText(text.first(length).toString(), {});
        if (is_one_line) cursor.insertBlock({}, fold);
        text = text.sliced(length);
    }
    cursor.insertText(text.toString(), {});
    cursor.endEditBlock();
}

QString unfolded(const QTextDocument& document, int from, int to) {
    QString text;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = block.position();
        // The break before a block belongs to the range only if the block starts after `from`.
        if (start > from && !block.charFormat().hasProperty(fold_property)) text += '\n';
        // Cuts the end first, then the beginning. For a block at 10 holding "hello" and a range
        // from 12 to 14, left(4) gives "hell" and mid(2) gives "ll".
        text += block.text().left(to - start).mid(std::max(from - start, 0));
    }
    return text.replace(QChar::LineSeparator, QChar::LineFeed);
}

}  // namespace

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    // What is typed next to a fold must not take on its format, or Return would make another.
    connect(this, &Memo::cursorPositionChanged, this, [this] {
        if (!textCursor().hasSelection() && currentCharFormat().hasProperty(fold_property)) {
            setCurrentCharFormat({});
        }
    });
}

QString Memo::Content() const {
    // The count includes the final paragraph separator, so an empty document gives 1 - 1 = 0.
    return unfolded(*document(), 0, document()->characterCount() - 1);
}

void Memo::SetContent(const QString& text) {
    // Also empties the undo history, so Undo cannot bring back the content that is replaced here.
    setUndoRedoEnabled(false);
    clear();
    QTextCursor cursor(document());
    insert_folded(cursor, text);
    setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
}

QMimeData* Memo::createMimeDataFromSelection() const {
    auto* selection = new QMimeData;
    selection->setText(
        unfolded(*document(), textCursor().selectionStart(), textCursor().selectionEnd()));
    return selection;
}

void Memo::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source->hasText()) return;
    QTextCursor cursor = textCursor();
    insert_folded(cursor, source->text());
    ensureCursorVisible();
}

void Memo::setEncoded(bool encoded) {
    setFont(encoded ? fixed_width_font() : QFont());
    setWordWrapMode(encoded ? QTextOption::WrapAnywhere
                            : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

QSize Memo::minimumSizeHint() const {
    return {QPlainTextEdit::minimumSizeHint().width(), 2 * fontMetrics().lineSpacing() + 12};
}

QSize Memo::sizeHint() const {
    return minimumSizeHint();
}

QFont fixed_width_font() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    return font;
}

}  // namespace vexlo
