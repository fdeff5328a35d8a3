/*
 * Holds what the pages have in common: matching texts to the items of three boxes, the check for
 * blank keys and the start of a history record.
 */
#include "app/pages/Page.h"

#include <QFileInfo>
#include <algorithm>

#include "app/shell/events.h"
#include "app/shell/paths.h"

namespace vexlo {

Page::Page(const PageContext& context, const QString& caption)
    : shell_(context.shell),
      settings_(context.settings),
      files_(context.files),
      history_(context.history) {
    setWindowTitle(caption);
}

int Page::MatchMode(const QString& text) const {
    return mode_.box->findText(text);
}

int Page::MatchFormat(const QString& text) const {
    return format_.box->findText(text);
}

int Page::MatchKeyLength(const QString& text) const {
    return key_length_.box->findText(text);
}

Choices Page::ChosenItems() const {
    return {mode_.ItemText(), format_.ItemText(), key_length_.ItemText()};
}

// A text that matches no item gives -1, which leaves its box without a selection. MatchKeyLength
// is virtual, so a page may accept another wording, as the RSA page does with "2048" for "2048
// bits".
void Page::ChooseItems(const Choices& choices) {
    mode_.box->setCurrentIndex(MatchMode(choices.mode));
    format_.box->setCurrentIndex(MatchFormat(choices.format));
    key_length_.box->setCurrentIndex(MatchKeyLength(choices.key_length));
}

bool Page::CheckKey(std::initializer_list<QLineEdit*> fields, QWidget* remedy) {
    // Trimmed first, so a field of spaces counts as blank.
    const auto is_blank = [](QLineEdit* field) { return trim(field->text()).isEmpty(); };
    if (std::ranges::none_of(fields, is_blank)) return true;
    remedy->setFocus();
    shell_.SetStatus("You must Enter or Generate a Key.", Shell::Sentence::complaint);
    return false;
}

void Page::BrowseOnDoubleClick(QLineEdit* field) {
    on_double_click(field, [this, field] {
        shell_.Run([&] {
            files_.TEOpnBtnClick();
            field->setText(shell_.OpenDialog1().FileName());
        });
    });
}

// KeyLength stays at zero here, because a page writes it in its own form.
HistoryRecord Page::NewRecord() const {
    HistoryRecord record{};
    record.VexloType = Caption();
    record.Mode = mode_.ItemText();
    record.Format = format_.ItemText();
    return record;
}

void Page::RequireFile(const QString& path) {
    // A folder fails this test too, not just a missing path.
    if (!QFileInfo(path).isFile()) throw Exception("The file does not exist !");
}

}  // namespace vexlo
