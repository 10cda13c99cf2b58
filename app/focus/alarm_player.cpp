#include "app/focus/alarm_player.h"

#include "platform/async/task_chain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <stdexcept>

#include <dlfcn.h>

namespace brivane {

AlarmPlayer::AlarmPlayer(LoopingAudioPlayerFactory players, QString baseDirectory)
    : players_(std::move(players))
    , baseDirectory_(std::move(baseDirectory))
{
}

AlarmPlayer::~AlarmPlayer() = default;

bool AlarmPlayer::isAlarmSoundPlayable(const AlarmSound& sound)
{
    switch (sound.kind) {
    case AlarmSoundKind::none:
        return false;
    case AlarmSoundKind::system:
        return true;
    case AlarmSoundKind::custom:
        return sound.file.has_value();
    }
    return false;
}

QString AlarmPlayer::resolveAlarmSoundPath(const AlarmSound& sound) const
{
    return QDir(baseDirectory_).filePath(sound.file.value_or(QString()));
}

QCoro::Task<> AlarmPlayer::playFocusAlarm(AlarmSound sound, std::chrono::milliseconds maximum)
{
    auto stopping = stopAlarmPlayback();
    co_await std::move(stopping);
    if (!isAlarmSoundPlayable(sound))
        co_return;
    setRinging(true);
    stopTimer_ = new QTimer(this);
    stopTimer_->setObjectName(QStringLiteral("alarmStopTimer"));
    stopTimer_->setSingleShot(true);
    QObject::connect(stopTimer_, &QTimer::timeout, this, [this] { runDetached(stopAlarmPlayback()); });
    stopTimer_->start(int(maximum.count()));

    std::exception_ptr failure;
    try {
        std::unique_ptr<LoopingAudioPlayer> made = players_ ? players_() : nullptr;
        if (!made)
            throw std::runtime_error("no audio player on this platform");
        std::shared_ptr<LoopingAudioPlayer> player(std::move(made));
        player_ = player;
        const QString path = sound.kind == AlarmSoundKind::custom ? resolveAlarmSoundPath(sound)
                                                                  : QString::fromLatin1(kSystemAlarmSoundResource);
        auto setting = player->setSource(path);
        co_await std::move(setting);
        auto looping = player->setLoopingForever();
        co_await std::move(looping);
        // A stop that came while the source loaded has taken the player away.
        if (player_ == player)
            player->play();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto cleaning = stopAlarmPlayback();
        co_await std::move(cleaning);
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> AlarmPlayer::stopAlarmPlayback()
{
    if (stopTimer_) {
        stopTimer_->stop();
        stopTimer_->deleteLater();
        stopTimer_ = nullptr;
    }
    std::shared_ptr<LoopingAudioPlayer> player = std::move(player_);
    player_.reset();
    setRinging(false);
    if (player) {
        auto releasing = player->release();
        co_await std::move(releasing);
    }
}

void AlarmPlayer::setRinging(bool ringing)
{
    if (ringing_ == ringing)
        return;
    ringing_ = ringing;
    emit ringingChanged(ringing);
}

std::unique_ptr<LoopingAudioPlayer> makeMultimediaLoopingPlayer()
{
    // Loaded once and never unloaded: players made by it may live until the process ends.
    static const BrivaneNewLoopingPlayer make = [] {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/libBrivaneSound.so");
        void* module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        return module ? reinterpret_cast<BrivaneNewLoopingPlayer>(::dlsym(module, "brivane_sound_new_looping_player"))
                      : nullptr;
    }();
    if (!make)
        throw std::runtime_error("the sound module cannot be loaded");
    return std::unique_ptr<LoopingAudioPlayer>(make());
}

} // namespace brivane
