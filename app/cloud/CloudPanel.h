#pragma once

#include <QButtonGroup>
#include <QWidget>

#include "app/cloud/services.h"
#include "app/shell/Settings.h"
#include "app/shell/Shell.h"

namespace vexlo {

namespace Ui {
class CloudPanel;
}

/// The lower half of the Share tab: browses one of four storage services, and moves files to and
/// from it.
///
/// The window stays alive while a storage waits for its service, so any control can be used in the
/// middle of an operation. One runs at a time: a look at an item gives way to the next request, any
/// other turns it down, and DisConnect stops both.
class CloudPanel : public QWidget {
    Q_OBJECT

public:
    /// `registration` is asked at each Connect.
    CloudPanel(Shell& shell, const Settings& settings, CloudStorages storages,
               std::function<TCloudApp(CloudService)> registration);
    ~CloudPanel() override;

    /// Ends the operation that is running, if there is one.
    void StopWork();

signals:
    void PictureOpened(const QImage& picture);

private:
    using Handler = void (CloudPanel::*)();

    void Start(Handler operation);
    void Guarded(Handler handler);

    void TIConnectBtnClick();
    void TIDisConnectBtnClick();
    void TIAddFldrBtnClick();
    void TIDeltBtnClick();
    void TIDownldBtnClick();
    void TIUpLdBtnClick();
    void CloudDropBox1ReceivedAccessToken();
    void CloudDropBox1AuthFormClose();
    void CloudDropBox1UploadProgress(const QString& FileName, qint64 Position, qint64 Total);
    void ShowItem();

    void LookAtItem();
    void ShowDetails(const TCloudItem& item);
    void UploadFile(const TCloudItem& target, const QString& path);
    void RefillTree();
    void DoConnect() { SetConnected(true); }
    void DoDisconnect();
    void SetConnected(bool connected);
    void RequireConnection() const;
    [[nodiscard]] TCloudItem RequireSelection() const;
    [[nodiscard]] TCloudStorage& Storage() const;

    Shell& shell_;
    const Settings& settings_;
    CloudStorages storages_;
    std::function<TCloudApp(CloudService)> registration_;
    std::unique_ptr<Ui::CloudPanel> ui_;
    QButtonGroup RDCLOUD;  ///< A button's id is its `CloudService`.

    bool Authenticated = false;
    bool IsUploading = false;
    bool connected_ = false;

    Handler running_ = nullptr;
    Handler next_ = nullptr;           ///< Takes its turn when `running_` has ended.
    std::optional<TCloudItem> shown_;  ///< The item that the details describe.
};

}  // namespace vexlo
