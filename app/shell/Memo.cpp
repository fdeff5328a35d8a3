#include "app/shell/Memo.h"

#include <QFontDatabase>

namespace vexlo {

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

QString Memo::Content() const {
    return document()
        ->toRawText()
        .replace(QChar::ParagraphSeparator, QChar::LineFeed)
        .replace(QChar::LineSeparator, QChar::LineFeed);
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
