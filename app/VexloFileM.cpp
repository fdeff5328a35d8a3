#include "app/VexloFileM.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTimer>

#include "app/shell/forms.h"
#include "app/shell/paths.h"
#include "ui_VexloFileM.h"

namespace vexlo {
namespace {

constexpr auto history_table_name = "VexloHist.cds";
constexpr auto options_table_name = "Options.cds";

}  // namespace

TVexloFile1::TVexloFile1(const Environment& environment, Dialogs& dialogs)
    : home_folder_(environment.home_folder),
      download_folder_(environment.download_folder),
      shell_(dialogs),
      vault_(environment.config_folder,
             {.waiting = [this](const QString& status) { shell_.ShowPassing(status); },
              .kept_in_file =
                  [this](const QString& notice) {
                      shell_.dialogs().Tell(Dialogs::Tone::notice, notice);
                  }}),
      history_table_(join_path(environment.data_folder, history_table_name), vault_),
      options_table_(join_path(environment.data_folder, options_table_name), vault_),
      ui_(build_form<Ui::VexloFileM>(this)),
      DspFile1(shell_, settings_),
      select_(shell_, settings_),
      history_(shell_, history_table_),
      encrypt_(shell_, settings_, history_),
      options_(shell_, options_table_),
      share_(shell_, settings_, encrypt_, environment.network,
             [this] { return options_.PeerPassword(); }),
      cloud_(shell_, settings_, make_storages(environment.cloud, environment.data_folder, vault_),
             [this](CloudService service) { return options_.CloudApp(service); }),
      zips_(shell_, settings_, encrypt_) {
    settings_.ROOTPATH = environment.data_folder;
    ConnectTabs();
    StartClock();
    FormCreate();
}

TVexloFile1::~TVexloFile1() {
    // While the window is whole: hiding moves the focus, and that runs the pages' handlers.
    hide();
    ui_->TabControl1->disconnect(this);
}

void TVexloFile1::ConnectTabs() {
    ui_->SelectLayout->addWidget(&select_);
    ui_->EncryptLayout->addWidget(&encrypt_);
    ui_->HistoryLayout->addWidget(&history_);
    ui_->ShareHalves->addWidget(&share_);
    ui_->ShareHalves->addWidget(&cloud_);
    ui_->ShareHalves->setSizes({2 * height() / 5, 3 * height() / 5});
    ui_->OptionsLayout->addWidget(&options_);

    connect(&shell_, &Shell::StatusChanged, ui_->Label1, &QLabel::setText);
    connect(ui_->TabControl1, &QTabWidget::currentChanged, this,
            [this] { shell_.Run([this] { TabControl1Change(); }); });
    connect(&encrypt_, &EncryptTab::Wanted, this,
            [this] { ui_->TabControl1->setCurrentWidget(ui_->TabItem2); });

    // A slot must not raise, so those that can run as handlers of their own.
    const auto view = [this](const QString& path) { shell_.Run([&] { DspFile1.ShowFile(path); }); };
    connect(&select_, &SelectTab::ViewRequested, this, view);
    connect(&share_, &SharePanel::ViewRequested, &select_, &SelectTab::SetCurrentPath);
    connect(&share_, &SharePanel::ViewRequested, this, view);
    connect(&history_, &HistoryTab::RecordSelected, this,
            [this](const HistoryRecord& record) { shell_.Run([&] { encrypt_.Recall(record); }); });

    connect(&select_, &SelectTab::FilesSelected, &encrypt_, &EncryptTab::AddFiles);
    connect(&cloud_, &CloudPanel::PictureOpened, &DspFile1, &TDspFile1::ShowPicture);
    connect(&options_, &OptionsTab::Saved, this, &TVexloFile1::ApplyOptions);
    connect(&zips_, &ZipExchange::InformationUnpacked, &share_, &SharePanel::ShowText);
}

void TVexloFile1::StartClock() {
    const auto tick = [this] {
        ui_->Clock->setText(QLocale().toString(QTime::currentTime(), QLocale::ShortFormat));
    };
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start(std::chrono::seconds(1));
    tick();
}

QString TVexloFile1::DownloadFolder(const QString& name) const {
    return join_path(download_folder_, name + FILE_DELIM);
}

void TVexloFile1::FormCreate() {
    settings_.ZIPPATH = DownloadFolder("SendZip");
    settings_.UNZIPPATH = DownloadFolder("RecvUnZip");
    // A folder that cannot be made is reported by whatever first needs it.
    for (const auto& folder :
         {DownloadFolder("RecvFiles"), settings_.ZIPPATH, settings_.UNZIPPATH}) {
        QDir().mkpath(folder);
    }
    select_.OpenFolder(home_folder_);
    LoadOptions();
    QTimer::singleShot(0, this, [this] {
        shell_.Run([this] {
            // Before anything is encrypted again, and before the list shows what it settles. A
            // history that cannot be settled, as on a full disk, is listed all the same; one that
            // cannot be read is reported once, by the list.
            try {
                history_.Settle();
            } catch (const Exception&) {
                history_.LoadListBox2();
                throw;
            }
            history_.LoadListBox2();
        });
    });
}

void TVexloFile1::LoadOptions() {
    Options options;
    try {
        options = options_table_.Load();
        if (const QRect place = options_table_.LoadWindowGeometry(); place.isValid()) {
            resize(place.size());
            // The screen that it was on may be gone.
            if (QGuiApplication::screenAt(place.center())) setGeometry(place);
        }
    } catch (const Exception& error) {
        // The window comes up first, with the default options.
        QTimer::singleShot(0, this, [this, error] { shell_.Run([&] { throw error; }); });
    }
    ApplyOptions(options);
    profile_prefix_ = options.ShareWithPhotoApps ? "LumiframeApp1" : "VexloFileApp1";
    options.SaveFolder = settings_.SENDFILE_PATH;
    options_.Show(options);
}

void TVexloFile1::ApplyOptions(const Options& options) {
    const bool has_folder = !trim(options.SaveFolder).isEmpty();
    settings_.SENDFILE_PATH = has_folder ? options.SaveFolder : DownloadFolder("RecvFiles");
    settings_.LOCAL_USER = options.UserName;
    settings_.FONT_COLOR = QColor(options.FontColor);
    settings_.USEENCEXT_FLG = options.UseEncExtension;
    settings_.EXTVIEWER_FLG = options.UseExternalViewer;
}

void TVexloFile1::showEvent(QShowEvent* /*event*/) {
    if (!std::exchange(shown_before_, true)) FormShow();
}

void TVexloFile1::FormShow() {
    // The number tells two instances of one user apart.
    QString suffix = QString::number(QRandomGenerator::global()->bounded(150));
    if (!trim(settings_.LOCAL_USER).isEmpty()) suffix.prepend(settings_.LOCAL_USER + ' ');
    setWindowTitle("Vexlo: " + suffix);
    share_.GoOnline(profile_prefix_, suffix);
    TabControl1Change();
}

void TVexloFile1::TabControl1Change() {
    const QWidget* tab = ui_->TabControl1->currentWidget();
    if (tab == ui_->TabItem1) shell_.SetStatus(select_.CURRFILE_PATH());
    if (tab == ui_->TabItem2) shell_.SetStatus(encrypt_.PHOTO_PATH());
    // A run that stopped half-way, or another instance, may have added records.
    if (tab == ui_->TabItem3) history_.LoadListBox2();
    if (tab == ui_->TabItem5) options_.LoadSecrets();
}

void TVexloFile1::closeEvent(QCloseEvent* /*event*/) {
    cloud_.StopWork();
    DspFile1.close();
    try {
        options_table_.SaveWindowGeometry(normalGeometry());
    } catch (const Exception&) {
        // A window position is not worth holding up the user who wants to leave.
    }
}

}  // namespace vexlo
