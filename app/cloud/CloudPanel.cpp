/*
 * Runs the cloud side of the Share tab as a small queue with one running operation and one
 * waiting. Button clicks and looks at an item enter through Start, which decides whether to run,
 * queue or refuse them, and Guarded deals with what they raise. Disconnecting goes round the
 * queue, so it works while an operation is under way. Storage waits can let other events in, so
 * handlers work on copies of items and check shared state again after a wait. The chosen radio
 * button decides which storage is used throughout.
 */
#include "app/cloud/CloudPanel.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <bit>

#include "app/cloud/SignInWindow.h"
#include "app/cloud/save_name.h"
#include "app/shell/events.h"
#include "app/shell/file_kinds.h"
#include "app/shell/forms.h"
#include "app/shell/paths.h"
#include "platform/conversions.h"
#include "ui_CloudPanel.h"

namespace vexlo {
namespace {

bool is_jpeg(const QString& name) {
    const QString extension = extension_of(name).toUpper();
    return extension == ".JPG" || extension == ".JPEG";
}

bool has_preview(const TCloudItem& item) {
    // A folder can be named like a picture, so the name alone does not decide.
    return !item.IsFolder() &&
           (is_jpeg(item.FileName) || extension_of(item.FileName).toUpper() == ".PNG");
}

QString download_filter(const QString& name) {
    const QString pictures =
        "Bitmap | *.bmp;|Icon | *.ico;|Jpg | *.jpg;|Jpeg | *.jpeg;|Png | *.png;|Gif | *.gif;|"
        "Tif | *.tif;|Wmf | *.wmf;|";
    // For a picture, even the "All Files" entry lists picture patterns alone. Other kinds get text
    // and web pages too, and there it means *.*.
    return pictures + (ProcessFile(name) == FileKind::picture
                           ? "All Files | *.bmp;*.ico;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.wmf"
                           : "Txt | *.txt;|Htm | *.htm;*html;|All Files | *.*");
}

/// Completes the name typed for a JPEG, unless that would replace a file without a question.
QString with_default_extension(const QString& path, const TCloudItem& item) {
    // For "IMG.JPEG" saved as "beach" this gives "beach.jpg". If "beach.jpg" exists, the path
    // stays "beach", because the save dialog has not asked about replacing the longer name.
    const QString completed = path + ".jpg";
    const bool incomplete = is_jpeg(item.FileName) && extension_of(path).isEmpty();
    return incomplete && !QFileInfo::exists(completed) ? completed : path;
}

}  // namespace

CloudPanel::CloudPanel(Shell& shell, const Settings& settings, CloudStorages storages,
                       std::function<TCloudApp(CloudService)> registration)
    : shell_(shell),
      settings_(settings),
      storages_(std::move(storages)),
      registration_(std::move(registration)),
      ui_(build_form<Ui::CloudPanel>(this)) {
    for (QRadioButton* button : {ui_->RDBOX1, ui_->RDBOX2, ui_->RDBOX3, ui_->RDBOX4}) {
        // The size is taken before the button joins, so the ids run from 0 to 3. They serve both
        // as CloudService values and as indexes into storages_, so the three orders must agree.
        RDCLOUD.addButton(button, static_cast<int>(RDCLOUD.buttons().size()));
    }

    const auto on_click = [this](QAbstractButton* button, Handler operation) {
        connect(button, &QAbstractButton::clicked, this, [=, this] { Start(operation); });
    };
    on_click(ui_->TIConnectBtn, &CloudPanel::TIConnectBtnClick);
    on_click(ui_->TIAddFldrBtn, &CloudPanel::TIAddFldrBtnClick);
    on_click(ui_->TIDownldBtn, &CloudPanel::TIDownldBtnClick);
    on_click(ui_->TIUpLdBtn, &CloudPanel::TIUpLdBtnClick);
    on_click(ui_->TIDeltBtn, &CloudPanel::TIDeltBtnClick);
    shell.OnClick(ui_->TIDisconnectBtn, this, &CloudPanel::TIDisConnectBtnClick);
    connect(ui_->TreeView1, &CloudTree::itemSelectionChanged, this, &CloudPanel::ShowItem);
    on_double_click(ui_->CloudImage1, [this] { emit PictureOpened(ui_->CloudImage1->Picture()); });

    for (const auto& storage : storages_) {
        // These two go to Guarded and not to Start: while a Connect is still in running_, Start
        // would answer them with the busy notice.
        connect(storage.get(), &TCloudStorage::OnReceivedAccessToken, this,
                [this] { Guarded(&CloudPanel::CloudDropBox1ReceivedAccessToken); });
        connect(storage.get(), &TCloudStorage::OnAuthFormClose, this,
                [this] { Guarded(&CloudPanel::CloudDropBox1AuthFormClose); });
        connect(storage.get(), &TCloudStorage::OnUploadProgress, this,
                &CloudPanel::CloudDropBox1UploadProgress);
    }
}

CloudPanel::~CloudPanel() {
    // The tree is a child widget and goes only after this class's members. A selection change on
    // its way out must not reach ShowItem, which uses them.
    ui_->TreeView1->disconnect(this);
}

// One operation at a time

void CloudPanel::Start(Handler operation) {
    constexpr Handler look = &CloudPanel::LookAtItem;
    // A null running_ means idle. The calls that take the other branches come from events handled
    // while Guarded, further up the stack, is still waiting for a storage.
    if (!running_) {
        // Each turn moves next_ into running_, so a request left during one operation runs when
        // that one ends. The loop stops with running_ null again, which is what lets the next
        // click in. An exception that got past Guarded would leave running_ set, and later
        // requests would be refused.
        for (next_ = operation; (running_ = std::exchange(next_, nullptr));) Guarded(running_);
    } else if (operation == look) {
        // A look never displaces a waiting operation. One waiting look is enough for many
        // selections, since LookAtItem reads shown_ only when it starts: after quick clicks on A,
        // B and C, the last look is at C.
        if (!next_) next_ = look;
        if (running_ == look) Storage().Abort();
    } else if (running_ == look) {
        // Replaces a waiting look, or an earlier request that has not started yet.
        next_ = operation;
        Storage().Abort();
    } else {
        shell_.dialogs().Tell(
            Dialogs::Tone::notice,
            "The cloud storage is busy. Wait for it, or stop it with DisConnect.");
    }
}

void CloudPanel::Guarded(Handler handler) {
    shell_.Run([&] {
        try {
            std::invoke(handler, this);
        } catch (const ECloudAborted& stop) {
            // The user asked for it, and needs no message box.
            if (handler != &CloudPanel::LookAtItem) shell_.SetStatus(stop.what());
        } catch (const ECloudRefusal& refusal) {
            // The reason is the service's own text, and may carry a name.
            constexpr qsizetype longest_reason = 400;
            fail(shown_plainly(QString::fromStdString(refusal.what()), longest_reason));
        }
    });
}

void CloudPanel::StopWork() {
    // Emptied before the abort, or the loop in Start would go on to the waiting operation. Without
    // shown_, a look that still returns finds nothing to update.
    next_ = nullptr;
    shown_.reset();
    Storage().Abort();
}

TCloudStorage& CloudPanel::Storage() const {
    // Needs a checked button, since checkedId() is -1 without one. Connecting disables the choice,
    // so the storage stays the same until DoDisconnect.
    return *storages_[RDCLOUD.checkedId()];
}

void CloudPanel::RequireConnection() const {
    if (!connected_) fail("You must Connect to a Cloud Storage Service first.");
}

TCloudItem CloudPanel::RequireSelection() const {
    RequireConnection();
    const auto item = ui_->TreeView1->Selected();
    if (!item) fail("You must select a Folder or File in the Cloud Storage first.");
    return *item;
}

// Connecting

void CloudPanel::TIConnectBtnClick() {
    // Another service chosen during the attempt would make Storage() return a different object
    // from the one that is signing in.
    ui_->GRPBOX1->setEnabled(false);
    // The way back to the choice of service, should this attempt fail or take too long.
    ui_->TIDisconnectBtn->setEnabled(true);
    TCloudStorage& storage = Storage();
    storage.SetApp(registration_(static_cast<CloudService>(RDCLOUD.checkedId())));
    if (storage.App().Key.isEmpty()) {
        return shell_.dialogs().Tell(
            Dialogs::Tone::notice,
            "Please provide a valid application ID for the Storage component");
    }
    storage.LoadTokens();
    // Saved tokens are tried first, and renewed only if they fail the test. If both fail, the
    // sign-in window takes over, and the connection is completed by
    // CloudDropBox1ReceivedAccessToken.
    if (!storage.TestTokens() && !storage.RefreshAccess()) {
        return storage.DoAuth(show_sign_in_window);
    }
    const WaitCursor wait;
    storage.GetDriveInfo();
    RefillTree();
    DoConnect();
}

void CloudPanel::CloudDropBox1ReceivedAccessToken() {
    const WaitCursor wait;
    Authenticated = true;
    Storage().SaveTokens();  // First, so that a listing that fails does not cost the sign-in.
    Storage().GetDriveInfo();
    ui_->TreeView1->FillTreeView(Storage().Drive());
    // FillTreeView selects the first node. After a sign-in the user has to pick one, and
    // RequireSelection fails until then.
    ui_->TreeView1->clearSelection();
    DoConnect();
}

void CloudPanel::CloudDropBox1AuthFormClose() {
    // The form also closes after a successful sign-in, and that must not undo the connection.
    if (!Authenticated) DoDisconnect();
}

void CloudPanel::TIDisConnectBtnClick() {
    StopWork();
    DoDisconnect();
}

void CloudPanel::DoDisconnect() {
    // Unless the box is ticked, the tokens stay for the next Connect to try.
    if (ui_->clrAccess->isChecked()) Storage().ClearTokens();
    Authenticated = false;
    ui_->TreeView1->clear();
    SetConnected(false);
    for (QLabel* detail : {ui_->Size, ui_->Created, ui_->FileName}) detail->clear();
}

void CloudPanel::SetConnected(bool connected) {
    connected_ = connected;
    ui_->GRPBOX1->setEnabled(!connected);
    ui_->TIConnectBtn->setEnabled(!connected);
    for (QPushButton* button : {ui_->TIDisconnectBtn, ui_->TIAddFldrBtn, ui_->TIDownldBtn,
                                ui_->TIUpLdBtn, ui_->TIDeltBtn}) {
        button->setEnabled(connected);
    }
}

// Browsing

void CloudPanel::RefillTree() {
    ui_->TreeView1->FillTreeView(Storage().Drive());
    ui_->TreeView1->ColorTreeView1(settings_.FONT_COLOR);
}

void CloudPanel::ShowItem() {
    const auto item = ui_->TreeView1->Selected();
    // An emptied selection leaves the last details in place.
    if (!item) return;
    shown_ = item;
    ShowDetails(*item);
    ui_->TIDownldBtn->setEnabled(!item->IsFolder());
    // The old picture would otherwise stand beside the new item's name until the look is done.
    ui_->CloudImage1->hide();
    // Not from here: the tree is in the middle of an event, and could be emptied meanwhile.
    QTimer::singleShot(0, this, [this] { Start(&CloudPanel::LookAtItem); });
}

void CloudPanel::ShowDetails(const TCloudItem& item) {
    const QDateTime date = item.CreationDate.isValid() ? item.CreationDate : item.ModifiedDate;
    const QLocale locale;
    ui_->FileName->setText(shown_plainly(item.FileName));
    ui_->Created->setText(locale.toString(
        date.toLocalTime(),
        locale.dateFormat(QLocale::ShortFormat) + ' ' + locale.timeFormat(QLocale::ShortFormat)));
    ui_->Size->setText(QString::number(item.Size));
}

void CloudPanel::LookAtItem() {
    if (!shown_) return;
    // Works on a copy, since shown_ can change or be reset during the wait.
    const TCloudItem item = Storage().LoadFileInfo(TCloudItem(*shown_));
    const QByteArray picture = has_preview(item) ? Storage().Preview(item) : QByteArray();
    // The user may have selected another item or disconnected meanwhile. A late answer is then
    // dropped, so it cannot overwrite the details of the newer item.
    if (!shown_ || shown_->Id != item.Id) return;
    ShowDetails(item);
    ui_->CloudImage1->SetPicture(QImage::fromData(picture));
    ui_->CloudImage1->setVisible(has_preview(item));
}

void CloudPanel::TIAddFldrBtnClick() {
    RequireConnection();
    const auto name = shell_.dialogs().AskText("Name", "Name for new folder");
    if (!name || name->isEmpty()) return;
    const auto selected = ui_->TreeView1->Selected();
    // Only a selected folder is passed as the parent. A selected file counts as no selection, and
    // gives nullptr.
    Storage().CreateFolder(selected && selected->IsFolder() ? &*selected : nullptr, *name);
    RefillTree();
}

void CloudPanel::TIDeltBtnClick() {
    const TCloudItem item = RequireSelection();
    const QString question = "Are you sure to delete item:" + shown_plainly(item.FileName);
    if (!shell_.dialogs().Ask(Dialogs::Tone::notice, question)) return;
    Storage().Delete(item);
    // Reset before the node goes, because its removal can select a neighbour, and ShowItem then
    // sets shown_ anew. A deletion that fails raises above, and leaves both as they were.
    shown_.reset();
    ui_->TreeView1->RemoveObject(item);
}

// Transfers

void CloudPanel::TIDownldBtnClick() {
    const TCloudItem item = RequireSelection();
    // Checked here too, since SetConnected enables the button whatever is selected.
    if (item.IsFolder()) fail("You must select a File to Download, not a Folder.");
    const QString path = shell_.dialogs().ChooseSavePath(
        join_path(settings_.SENDFILE_PATH, proposed_save_name(item.FileName)),
        download_filter(item.FileName), 2);
    if (path.isEmpty()) return;
    const QString target = with_default_extension(path, item);
    {
        // The block ends before the message box opens, so the bar is gone by then. A failed
        // download tidies up in the same way.
        const auto tidy = qScopeGuard([this] {
            ui_->ProgressBar1->hide();
            ui_->ProgressLabel->clear();
        });
        ui_->ProgressBar1->setValue(0);
        ui_->ProgressBar1->show();
        Storage().Download(item, target);
    }
    shell_.dialogs().Tell(Dialogs::Tone::notice,
                          "File " + shown_plainly(item.FileName) + " downloaded");
}

void CloudPanel::TIUpLdBtnClick() {
    // A copy, which stays valid although UploadFile rebuilds the tree after each file.
    const TCloudItem target = RequireSelection();
    const QStringList paths = shell_.OpenDialog1().Execute();
    if (paths.size() == 1) return UploadFile(target, paths.first());

    // A cancelled dialog gives no paths, and nothing happens. A file that fails raises out of the
    // loop, and those after it are not sent.
    for (const QString& path : paths) {
        UploadFile(target, path);
        ui_->ProgressBar1->hide();
        const QString shown =
            shown_plainly(file_name_of(path.contains('.') ? path : path + ".jpg"));
        ui_->ProgressLabel->setText("Uploading File - " + shown);
    }
}

void CloudPanel::UploadFile(const TCloudItem& target, const QString& path) {
    // A service may refuse a file after its last byte. A full bar would then say the opposite.
    auto failed = qScopeGuard([this] {
        ui_->ProgressBar1->hide();
        ui_->ProgressLabel->clear();
    });
    const auto ended = qScopeGuard([this] { IsUploading = false; });
    ui_->ProgressBar1->setValue(0);
    ui_->ProgressBar1->show();
    IsUploading = true;
    Storage().Upload(&target, path);
    // Dismissed before the tree is refilled: the file has arrived, and a listing that fails does
    // not change that.
    failed.dismiss();
    RefillTree();
}

void CloudPanel::CloudDropBox1UploadProgress(const QString& /*FileName*/, qint64 Position,
                                             qint64 Total) {
    // The bar counts in 31 bits, and takes a maximum of 0 for "unknown".
    const int shift = std::max(static_cast<int>(std::bit_width<quint64>(Total)) - 31, 0);
    // A total of 5,368,709,120 bytes needs 33 bits, so both numbers are shifted by 2 and the
    // maximum becomes 1,342,177,280. An empty file shows as a full bar, 1 of 1. The maximum goes
    // first, since the bar ignores a value beyond it.
    ui_->ProgressBar1->setMaximum(Total == 0 ? 1 : static_cast<int>(Total >> shift));
    ui_->ProgressBar1->setValue(Total == 0 ? 1 : static_cast<int>(Position >> shift));
    if (IsUploading)
        ui_->ProgressLabel->setText(QString("%1 of %2 uploaded").arg(Position).arg(Total));
}

}  // namespace vexlo
