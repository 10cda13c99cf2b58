/*
 * Rings an alarm sound in a loop until it is stopped or a maximum time has passed. Starting first
 * stops what is already ringing, then makes a player, arms a timer and plays once the source has
 * loaded. The timer and a failed start end in the same stop routine, which takes the shared player
 * away; a start that is still loading notices this by comparing pointers. The functions at the end
 * supply players from a sound module loaded at run time.
 */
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

// A relative name is joined to the base directory, so "a.ogg" under "/data" gives "/data/a.ogg";
// an absolute path is returned unchanged.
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
    // Made before ringing starts: without an audio output there is nothing to ring or release.
    std::unique_ptr<LoopingAudioPlayer> made = players_ ? players_() : nullptr;
    if (!made)
        co_return;
    setRinging(true);
    stopTimer_ = new QTimer(this);
    stopTimer_->setObjectName(QStringLiteral("alarmStopTimer"));
    stopTimer_->setSingleShot(true);
    QObject::connect(stopTimer_, &QTimer::timeout, this, [this] { runDetached(stopAlarmPlayback()); });
    // The time runs from here, before the source loads: with a maximum of 10000 ms and 2000 ms of
    // loading, about 8000 ms of sound remain.
    stopTimer_->start(int(maximum.count()));

    std::exception_ptr failure;
    try {
        std::shared_ptr<LoopingAudioPlayer> player(std::move(made));
        // The local pointer keeps the player alive across the waits below, even if a stop clears
        // the member meanwhile.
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
        // A coroutine cannot await inside a catch handler, so the exception is kept and rethrown
        // after the cleanup.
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
        // This may be running from the timer's own timeout signal, so the timer must not be
        // deleted on the spot.
        stopTimer_->deleteLater();
        stopTimer_ = nullptr;
    }
    // The member is emptied before the wait, so a second stop during the release finds no player
    // and does not release it twice.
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

namespace {

// Loaded once and never unloaded: players made by it may live until the process ends.
void* soundModuleSymbol(const char* name)
{
    // The result is kept even when loading fails, so every later call then throws as well.
    static void* const module = [] {
        const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/libBrivaneSound.so");
        return ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    }();
    void* symbol = module ? ::dlsym(module, name) : nullptr;
    if (!symbol)
        throw std::runtime_error("the sound module cannot be loaded");
    return symbol;
}

} // namespace

std::unique_ptr<LoopingAudioPlayer> makeMultimediaLoopingPlayer()
{
    static const auto make =
        reinterpret_cast<BrivaneNewLoopingPlayer>(soundModuleSymbol("brivane_sound_new_looping_player"));
    return std::unique_ptr<LoopingAudioPlayer>(make());
}

bool hasDefaultAudioOutput()
{
    static const auto hasOutput =
        reinterpret_cast<BrivaneHasAudioOutput>(soundModuleSymbol("brivane_sound_has_audio_output"));
    return hasOutput();
}

std::unique_ptr<LoopingAudioPlayer> makeAudibleLoopingPlayer()
{
    if (!hasDefaultAudioOutput())
        return nullptr;
    return makeMultimediaLoopingPlayer();
}

} // namespace brivane
