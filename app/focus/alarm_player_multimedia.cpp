// The sound module "libBrivaneSound.so": Qt Multimedia's looping player, made through its one
// entry point by the app when the first alarm rings.

#include "app/focus/looping_audio_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace brivane {

namespace {

class MultimediaLoopingPlayer final : public LoopingAudioPlayer {
public:
    MultimediaLoopingPlayer() { player_.setAudioOutput(&output_); }

    QCoro::Task<> setSource(QString path) override
    {
        // The media backend reads files, not resources: a resource plays from a device.
        if (path.startsWith(u":/")) {
            resource_ = std::make_unique<QFile>(path);
            if (!resource_->open(QIODevice::ReadOnly))
                throw std::runtime_error("the bundled sound is missing");
            player_.setSourceDevice(resource_.get(), QUrl(QStringLiteral("qrc") + path));
        } else {
            player_.setSource(QUrl::fromLocalFile(path));
        }
        while (!loaded() && !failed()) {
            auto changed = qCoro(&player_, &QMediaPlayer::mediaStatusChanged);
            co_await std::move(changed);
        }
        if (failed())
            throw std::runtime_error("the sound cannot be played");
    }

    QCoro::Task<> setLoopingForever() override
    {
        player_.setLoops(QMediaPlayer::Infinite);
        co_return;
    }

    void play() override { player_.play(); }

    QCoro::Task<> release() override
    {
        player_.stop();
        player_.setSource(QUrl());
        co_return;
    }

private:
    bool loaded() const
    {
        const QMediaPlayer::MediaStatus status = player_.mediaStatus();
        return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
            status == QMediaPlayer::BufferingMedia;
    }
    bool failed() const
    {
        return player_.mediaStatus() == QMediaPlayer::InvalidMedia || player_.error() != QMediaPlayer::NoError;
    }

    std::unique_ptr<QFile> resource_;
    QAudioOutput output_;
    QMediaPlayer player_;
};

} // namespace

} // namespace brivane

namespace {

void chooseMediaBackend()
{
    // Debian's GStreamer backend needs plug-ins a desktop may lack; the FFmpeg one decodes
    // every common format by itself. Read when the media backend starts; a choice made in the
    // environment stands.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

} // namespace

extern "C" __attribute__((visibility("default"))) brivane::LoopingAudioPlayer* brivane_sound_new_looping_player()
{
    chooseMediaBackend();
    return new brivane::MultimediaLoopingPlayer();
}

// Playing on a system without an audio output crashes Qt Multimedia's audio thread, so the app
// asks first.
extern "C" __attribute__((visibility("default"))) bool brivane_sound_has_audio_output()
{
    chooseMediaBackend();
    return !QMediaDevices::audioOutputs().isEmpty() && !QMediaDevices::defaultAudioOutput().isNull();
}
