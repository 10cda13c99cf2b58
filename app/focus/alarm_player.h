#pragma once

// Plays the chosen alarm sound in a loop until it is stopped, for at most a given time. At most
// one audio player exists: every play first stops and releases the one before. `ringing` is
// true from the start of a play until the stop timer, a stop or the next play. A factory that
// makes no player (no audio output) means a play rings nothing, quietly.
//
//   co_await player->playFocusAlarm(sound, std::chrono::seconds(60));
//   connect(player.get(), &AlarmPlayer::ringingChanged, ...);

#include "app/focus/alarm_sound.h"
#include "app/focus/looping_audio_player.h"
#include "platform/providers/provider.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QTimer;

namespace brivane {

using LoopingAudioPlayerFactory = std::function<std::unique_ptr<LoopingAudioPlayer>()>;

// The bundled chime.
inline constexpr char kSystemAlarmSoundResource[] = ":/assets/sounds/brivane-timer.wav";

class AlarmPlayer final : public QObject {
    Q_OBJECT
public:
    AlarmPlayer(LoopingAudioPlayerFactory players, QString baseDirectory);
    ~AlarmPlayer() override;

    static bool isAlarmSoundPlayable(const AlarmSound& sound);
    QString resolveAlarmSoundPath(const AlarmSound& sound) const;

    // Completes when playback has started; a failing step stops and releases before it throws.
    QCoro::Task<> playFocusAlarm(AlarmSound sound, std::chrono::milliseconds maximum);
    QCoro::Task<> stopAlarmPlayback();

    bool ringing() const { return ringing_; }

signals:
    void ringingChanged(bool ringing);

private:
    void setRinging(bool ringing);

    LoopingAudioPlayerFactory players_;
    QString baseDirectory_;
    std::shared_ptr<LoopingAudioPlayer> player_;
    QTimer* stopTimer_ = nullptr;
    bool ringing_ = false;
};

// Qt Multimedia's player on the default audio output, from the sound module "libBrivaneSound.so"
// beside the executable, loaded with the first player: Qt Multimedia and the sound server's
// libraries stay out of the start. Throws when the module cannot be loaded.
std::unique_ptr<LoopingAudioPlayer> makeMultimediaLoopingPlayer();

// True when the system has a default audio output to play on. Throws when the sound module
// cannot be loaded.
bool hasDefaultAudioOutput();

// The player the app rings with: none when the system has no audio output, as Qt Multimedia
// crashes playing there. The alarm player then rings nothing.
std::unique_ptr<LoopingAudioPlayer> makeAudibleLoopingPlayer();

// The shell installs the player over Qt Multimedia; without it nothing can ring.
inline const Provider<std::shared_ptr<AlarmPlayer>> alarmPlayerProvider{
    [](Ref&) -> std::shared_ptr<AlarmPlayer> {
        return std::make_shared<AlarmPlayer>([] { return std::unique_ptr<LoopingAudioPlayer>(); }, QString());
    },
    KeepAlive::yes, "alarmPlayer"};

} // namespace brivane
