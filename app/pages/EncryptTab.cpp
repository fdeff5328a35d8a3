/*
 * Puts the pages over one shared list of chosen files and routes requests from outside to the
 * right one. A click in the list goes to the current page, while history records and information
 * texts find their page by its caption. Recall and Restore fill that page before they bring it up,
 * so a page that raises leaves the current tab as it was. Wanted then reports that there is
 * something to show.
 */
#include "app/pages/EncryptTab.h"

#include <QProxyStyle>
#include <QStyleOption>
#include <QTabBar>

#include "app/pages/AESGCMPage.h"
#include "app/pages/AESPage.h"
#include "app/pages/RSAPage.h"
#include "app/pages/SHA3Page.h"
#include "app/pages/SPECKPage.h"
#include "app/pages/SalsaPage.h"
#include "app/shell/forms.h"
#include "ui_EncryptTab.h"

namespace vexlo {
namespace {

/// Qt draws the current tab even when it is hidden, as a scrap of text in the bar's corner.
class HiddenTabStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_TabBarTab && option->rect.isEmpty()) return;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

}  // namespace

EncryptTab::EncryptTab(Shell& shell, const Settings& settings, HistoryTab& history)
    : shell_(shell),
      ui_(build_form<Ui::EncryptTab>(this)),
      files_(shell, ui_->ListBox1, ui_->CHKENALL) {
    const PageContext context{shell, settings, files_, history};
    // Gives back the index of the new tab, which the RSA line needs to hide it.
    const auto add = [this](Page* page) { return ui_->TabControl2->addTab(page, page->Caption()); };
    add(new AESPage(context));
    add(new AESGCMPage(context));
    add(new SPECKPage(context));
    add(new SalsaPage(context));
    // Only a history record, a peer or a transfer zip brings the RSA page up.
    ui_->TabControl2->setTabVisible(add(new RSAPage(context)), false);
    add(new SHA3Page(context));
    auto* style = new HiddenTabStyle;
    // A widget does not own the style that is set on it, so the tab becomes its parent and deletes
    // it.
    style->setParent(this);
    ui_->TabControl2->tabBar()->setStyle(style);

    shell.OnClick(ui_->TEOpnBtn, this, [](EncryptTab* tab) { tab->files_.TEOpnBtnClick(); });
    connect(ui_->ListBox1, &QListWidget::itemClicked, this, &EncryptTab::ListBox1ItemClick);
    // Connected after the pages are in, so that adding the first one does not call the handler
    // yet.
    connect(ui_->TabControl2, &QTabWidget::currentChanged, this, &EncryptTab::TabControl2Change);
}

// `ui_` is destroyed before the QWidget base deletes the child widgets, so a late `currentChanged`
// would reach TabControl2Change when the form is gone.
EncryptTab::~EncryptTab() {
    // The tab control reports changes while it gives up its pages.
    ui_->TabControl2->disconnect(this);
}

QAbstractButton* EncryptTab::TEZipBtn() const {
    return ui_->TEZipBtn;
}

QAbstractButton* EncryptTab::TEUnZipBtn() const {
    return ui_->TEUnZipBtn;
}

QAbstractButton* EncryptTab::TESendBtn() const {
    return ui_->TESendBtn;
}

const Page& EncryptTab::ActivePage() const {
    return *PageAt(ui_->TabControl2->currentIndex());
}

void EncryptTab::TabControl2Change() {
    ui_->CHKENALL->setEnabled(ActivePage().UsesList());
}

void EncryptTab::ListBox1ItemClick(const QListWidgetItem* item) {
    clicked_path_ = item->text();
    shell_.SetStatus(clicked_path_);
    PageAt(ui_->TabControl2->currentIndex())->TakeFromList(clicked_path_);
}

void EncryptTab::AddFiles(const QStringList& paths) {
    files_.Add(paths);
    emit Wanted();
}

void EncryptTab::Recall(const HistoryRecord& record) {
    Page* page = PageNamed(record.VexloType);
    if (!page) throw Exception("This record belongs to none of the pages.");
    page->Recall(record);
    BringUp(page);
}

// A page in return does not mean success: it also comes back after EBadInformation. Other
// exceptions pass on to the caller.
Page* EncryptTab::Restore(const QStringList& lines, const QString& folder) {
    Page* page = PageNamed(lines.value(0));
    if (!page) return nullptr;
    try {
        page->Restore(lines, folder);
        BringUp(page);
    } catch (const EBadInformation& error) {
        shell_.SetStatus(error.what(), Shell::Sentence::complaint);
    }
    return page;
}

// The cast relies on TabControl2 holding nothing but Page widgets. An index without a tab gives
// null.
Page* EncryptTab::PageAt(int index) const {
    return static_cast<Page*>(ui_->TabControl2->widget(index));
}

Page* EncryptTab::PageNamed(const QString& caption) const {
    for (int index = 0; index < ui_->TabControl2->count(); ++index) {
        if (PageAt(index)->Caption() == caption) return PageAt(index);
    }
    return nullptr;
}

void EncryptTab::BringUp(Page* page) {
    ui_->TabControl2->setCurrentWidget(page);
    emit Wanted();
}

}  // namespace vexlo
