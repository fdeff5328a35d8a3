#pragma once

#include <QWidget>
#include <memory>

class QMediaPlayer;

namespace vexlo {

namespace Ui {
class MediaPlayer;
}

/// Plays a sound or a film while it is on screen. Making one loads the system's media framework,
/// which is slow.
class MediaPlayer : public QWidget {
public:
    MediaPlayer();
    ~MediaPlayer() override;

    void Play(const QString& path);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] bool IsPlaying() const;

    std::unique_ptr<Ui::MediaPlayer> ui_;
    std::unique_ptr<QMediaPlayer> player_;
};

}  // namespace vexlo
