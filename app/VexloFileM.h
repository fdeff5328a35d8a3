/*
 * Joins the program's parts into one window: the shell, the vault, the tables and the pages are
 * its members, and it connects them by signals and callbacks. Options end up in one Settings
 * object, which the viewer and the cloud panel read by reference, so a saved change reaches them
 * without a call.
 */
#pragma once

#include <QMainWindow>
#include <memory>

#include "app/DspFile.h"
#include "app/Environment.h"
#include "app/cloud/CloudPanel.h"
#include "app/exchange/SharePanel.h"
#include "app/exchange/ZipExchange.h"
#include "app/pages/EncryptTab.h"
#include "app/workspace/HistoryTab.h"
#include "app/workspace/OptionsTab.h"
#include "app/workspace/SelectTab.h"
#include "platform/secrets/Vault.h"

namespace vexlo {

namespace Ui {
class VexloFileM;
}

/// The main window. It owns the services and the tabs, and connects them.
class TVexloFile1 : public QMainWindow {
public:
    TVexloFile1(const Environment& environment, Dialogs& dialogs);
    ~TVexloFile1() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectTabs();
    void StartClock();
    void FormCreate();
    void FormShow();
    void LoadOptions();
    void ApplyOptions(const Options& options);
    void TabControl1Change();
    [[nodiscard]] QString DownloadFolder(const QString& name) const;

    const QString home_folder_;
    const QString download_folder_;
    Settings settings_;
    QString profile_prefix_;
    // Set by the first show event, so that FormShow runs once.
    bool shown_before_ = false;

    // From here on the order matters: members are built downwards and destroyed upwards, and later
    // ones take references to earlier ones, as encrypt_ does to history_.
    Shell shell_;
    Vault vault_;
    HistoryTable history_table_;
    OptionsTable options_table_;

    std::unique_ptr<Ui::VexloFileM> ui_;
    TDspFile1 DspFile1;
    SelectTab select_;
    HistoryTab history_;
    EncryptTab encrypt_;
    OptionsTab options_;
    SharePanel share_;
    CloudPanel cloud_;
    ZipExchange zips_;
};

}  // namespace vexlo
