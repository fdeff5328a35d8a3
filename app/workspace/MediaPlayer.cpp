/*
 * Ties a QMediaPlayer to a form with a slider, a play button and a stage that shows either an icon
 * or the film. The player's signals drive the slider, icon and error text, while user actions go
 * back to the player. Hiding the widget pauses playback, and showing it again does not resume it.
 */
#include "app/workspace/MediaPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QVideoWidget>

#include "app/shell/file_kinds.h"
#include "app/shell/forms.h"
#include "ui_MediaPlayer.h"

namespace vexlo {

MediaPlayer::MediaPlayer()
    : ui_(build_form<Ui::MediaPlayer>(this)), player_(std::make_unique<QMediaPlayer>()) {
    auto* screen = new QVideoWidget;
    // Play counts on the screen being page 1 of the stage.
    ui_->Stage->addWidget(screen);
    QMediaPlayer* player = player_.get();
    player->setVideoOutput(screen);
    player->setAudioOutput(new QAudioOutput(this));

    connect(player, &QMediaPlayer::durationChanged, ui_->Position, &QSlider::setMaximum);
    connect(player, &QMediaPlayer::positionChanged, ui_->Position, &QSlider::setValue);
    connect(player, &QMediaPlayer::playbackStateChanged, this, [this] {
        ui_->PlayBtn->setIcon(QIcon(IsPlaying() ? ":/icons/pause.svg" : ":/icons/play.svg"));
    });
    connect(player, &QMediaPlayer::errorOccurred, this, [this] {
        ui_->Problem->setText("This file cannot be played. " + player_->errorString());
        ui_->Problem->show();
    });
    // Emitted for the user's moves but not for setValue, so following the playback never seeks.
    // The slider counts milliseconds: a 90-second film gives 0 to 90,000.
    connect(ui_->Position, &QSlider::actionTriggered, this,
            [this] { player_->setPosition(ui_->Position->sliderPosition()); });
    connect(ui_->PlayBtn, &QToolButton::clicked, this,
            [this] { IsPlaying() ? player_->pause() : player_->play(); });
}

MediaPlayer::~MediaPlayer() {
    // The player may still report a state while it is destroyed, and the handlers would then use
    // player_.
    player_->disconnect(this);
}

void MediaPlayer::Play(const QString& path) {
    ui_->Problem->hide();
    const FileKind kind = ProcessFile(path);
    ui_->Poster->SetIcon(icon_of(kind));
    // Before the film starts: a screen that appears while it is being opened stalls the player.
    ui_->Stage->setCurrentIndex(kind == FileKind::video ? 1 : 0);
    player_->setSource(QUrl::fromLocalFile(path));
    player_->play();
}

bool MediaPlayer::IsPlaying() const {
    return player_->playbackState() == QMediaPlayer::PlayingState;
}

void MediaPlayer::hideEvent(QHideEvent* /*event*/) {
    if (IsPlaying()) player_->pause();
}

}  // namespace vexlo
