#pragma once

#include <QWidget>
#include <memory>

#include "app/shell/Settings.h"
#include "app/shell/Shell.h"

namespace vexlo {

class MediaPlayer;

namespace Ui {
class DspFile;
}

/// The viewer window, for pictures, texts and media. It is not modal.
class TDspFile1 : public QWidget {
public:
    TDspFile1(Shell& shell, const Settings& settings);
    ~TDspFile1() override;

    /// Shows a file on the tab for its kind, or hands it to the system if the options say so.
    void ShowFile(const QString& path);
    void ShowPicture(const QImage& picture);

private:
    void ShowText(const QString& path);
    void ShowMedia(const QString& path);
    void Show(QWidget* tab);

    Shell& shell_;
    const Settings& settings_;
    std::unique_ptr<Ui::DspFile> ui_;
    MediaPlayer* player_ = nullptr;
};

}  // namespace vexlo
