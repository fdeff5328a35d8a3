#include "app/workspace/HistoryTab.h"

#include "app/shell/file_kinds.h"
#include "app/shell/forms.h"
#include "app/shell/previews.h"
#include "app/shell/real_path.h"
#include "platform/conversions.h"
#include "ui_HistoryTab.h"

namespace vexlo {
namespace {

constexpr int id_role = Qt::UserRole;

/// A source of this many bytes or fewer is kept whole, text or picture; a larger one not at all.
/// So a record gives back what the source held, and the table does not grow by a copy of every
/// large file. docs/tables.md tells the user.
constexpr qsizetype most_source_bytes = 1 << 20;

void add_preview(HistoryRecord& record) {
    const FileKind kind = ProcessFile(record.OrgFilePath);
    try {
        if (kind == FileKind::picture) {
            record.OrgPhoto = read_picture_file(record.OrgFilePath, most_source_bytes);
        } else if (is_textual(kind)) {
            const TextPreview text = read_text(record.OrgFilePath, most_source_bytes);
            if (text.whole) record.OrgMemo = text.text;
        }
    } catch (const Exception&) {
        // The record is needed for its key, with a preview or without.
    }
}

QString describe(const HistoryEntry& entry) {
    const QString when = QLocale().toString(entry.LastUpdate.toLocalTime(), QLocale::ShortFormat);
    return QString("%1  ·  %2  ·  %3\n%4")
        .arg(entry.OrgFileName, entry.VexloType, when, entry.DstFilePath);
}

}  // namespace

HistoryTab::HistoryTab(Shell& shell, HistoryTable& table)
    : shell_(shell), table_(table), ui_(build_form<Ui::HistoryTab>(this)) {
    shell.OnClick(ui_->TSelectBtn, this, &HistoryTab::TSelectBtnClick);
    connect(ui_->ListBox2, &QListWidget::itemDoubleClicked, ui_->TSelectBtn, &QPushButton::click);
    connect(ui_->ListBox2, &QListWidget::currentRowChanged, this,
            [this] { shell_.Run([this] { ShowPreview(); }); });
    ShowPreview();
}

HistoryTab::~HistoryTab() {
    ui_->ListBox2->disconnect(this);
}

qint64 HistoryTab::Expect(HistoryRecord& record, const QString& tag_digest) {
    add_preview(record);
    try {
        return table_.Expect(record, tag_digest);
    } catch (const Exception& error) {
        fail("\"" + record.DstFilePath + "\" was not written, because the history could not " +
             "keep its key.\n\n" + error.what());
    }
}

void HistoryTab::AddToHistory(HistoryRecord record, std::optional<qint64> expected) {
    // After `Expect` too, since the source may be the file that has only now taken its place, as
    // the RSA page's is.
    add_preview(record);
    try {
        table_.Put(record);
        if (expected) table_.Forget(*expected);
    } catch (const Exception& error) {
        fail("\"" + record.DstFilePath + "\" was written, but its history record was not. " +
             "Keep the key yourself: the page may hold the only copy.\n\n" + error.what());
    }
}

void HistoryTab::Settle() {
    table_.Settle();
}

bool HistoryTab::IsOutputOf(const QString& output, const QString& source) const {
    std::vector<HistoryEntry> entries;
    try {
        entries = table_.List();
    } catch (const Exception&) {
        return false;
    }
    const QString real_output = real_path(output);
    const QString real_source = real_path(source);
    std::optional<QString> digest;  // Read once, and only for a record of these paths.
    return std::ranges::any_of(entries, [&](const HistoryEntry& entry) {
        if (entry.DstDigest.isEmpty() || real_path(entry.DstFilePath) != real_output ||
            real_path(entry.OrgFilePath) != real_source) {
            return false;
        }
        if (!digest) digest = digest_of_file(output).value_or(QString());
        return *digest == entry.DstDigest;
    });
}

QString HistoryTab::TagOwner(const QString& tag) const {
    std::vector<HistoryEntry> entries;
    try {
        entries = table_.List();
    } catch (const Exception&) {
        return {};
    }
    const QString real_tag = real_path(tag);
    const HistoryEntry* latest = nullptr;
    for (const HistoryEntry& entry : entries) {
        if (!entry.TagFilePath.isEmpty() && real_path(entry.TagFilePath) == real_tag &&
            (!latest || entry.LastUpdate >= latest->LastUpdate)) {
            latest = &entry;
        }
    }
    return latest ? latest->DstFilePath : QString();
}

void HistoryTab::LoadListBox2() {
    const std::vector<HistoryEntry> entries = table_.List();
    ui_->ListBox2->clear();
    for (const HistoryEntry& entry : entries) {
        auto* item = new QListWidgetItem(icon_of(ProcessFile(entry.OrgFileName)), describe(entry));
        item->setData(id_role, entry.id);
        ui_->ListBox2->addItem(item);
    }
}

std::optional<HistoryRecord> HistoryTab::MarkedRecord() const {
    const QListWidgetItem* item = ui_->ListBox2->currentItem();
    if (!item) return std::nullopt;
    return table_.Get(item->data(id_role).toLongLong());
}

void HistoryTab::TSelectBtnClick() {
    const auto record = MarkedRecord();
    if (!record)
        return shell_.SetStatus("Click a Record in the List first.", Shell::Sentence::complaint);
    emit RecordSelected(*record);
}

void HistoryTab::ShowPreview() {
    HistoryRecord record{};
    QString note = "No preview";
    try {
        record = MarkedRecord().value_or(record);
    } catch (const Exception& error) {
        note = error.what();  // Moving through the list should not raise one box after another.
    }
    ui_->OrgMemo->SetContent(record.OrgMemo);
    ui_->OrgMemo->setPlaceholderText(note);
    // A new note may be longer than the last, whose lines alone would be painted again.
    ui_->OrgMemo->viewport()->update();
    ui_->OrgPhoto->SetPicture(picture_from_file_bytes(record.OrgPhoto));
    ui_->Preview->setCurrentWidget(record.OrgPhoto.isEmpty() ? static_cast<QWidget*>(ui_->OrgMemo)
                                                             : ui_->OrgPhoto);
}

}  // namespace vexlo
