#include "host/media_module.h"

#include "platform/channels/messenger.h"

#include <QPointer>

namespace brivane {

MediaModule& MediaModule::instance()
{
    static MediaModule module;
    return module;
}

std::unique_ptr<AudioRecorder> MediaModule::newAudioRecorder()
{
    // A null result covers both a library that did not load and a name it lacks.
    auto make = reinterpret_cast<BrivaneNewAudioRecorder>(module_.resolve("brivane_media_new_audio_recorder"));
    return make ? std::unique_ptr<AudioRecorder>(make()) : nullptr;
}

std::unique_ptr<AudioPlayer> MediaModule::newAudioPlayer()
{
    auto make = reinterpret_cast<BrivaneNewAudioPlayer>(module_.resolve("brivane_media_new_audio_player"));
    return make ? std::unique_ptr<AudioPlayer>(make()) : nullptr;
}

std::unique_ptr<AudioPlayer> LazyAudioPlayerPlugin::newPlayer()
{
    return MediaModule::instance().newAudioPlayer();
}

bool MediaModule::registerChannel(const QString& channel, MessengerEnd& messenger)
{
    auto install = reinterpret_cast<BrivaneRegisterMediaChannel>(module_.resolve("brivane_media_register_channel"));
    // The temporary UTF-8 copy lives until install() returns, so the name is valid only during
    // that call.
    return install && install(channel.toUtf8().constData(), &messenger);
}

void registerMediaChannel(MessengerEnd& messenger, const QString& channel)
{
    // The handler holds a guarded pointer, which becomes null if the messenger is destroyed first.
    QPointer<MessengerEnd> end(&messenger);
    messenger.setMessageHandler(channel, [end, channel](const MethodCall& call, Reply reply) {
        if (!end)
            return;
        MediaModule& module = MediaModule::instance();
        if (!module.registerChannel(channel, *end)) {
            reply.error(QStringLiteral("unavailable"), module.error());
            return;
        }
        // The module's handler has replaced this stand-in, which the call below may destroy:
        // nothing of it is used afterwards.
        const MessageHandler installed = end->messageHandler(channel);
        // The call that caused the load is answered by the new handler; later calls reach that
        // handler directly.
        installed(call, std::move(reply));
    });
}

AudioRecorder* LazyAudioRecorder::recorder()
{
    // Made once and then reused. After a failure the pointer stays null, so the next call asks the
    // module again.
    if (!recorder_)
        recorder_ = MediaModule::instance().newAudioRecorder();
    return recorder_.get();
}

bool LazyAudioRecorder::hasInputDevice()
{
    AudioRecorder* target = recorder();
    return target && target->hasInputDevice();
}

QString LazyAudioRecorder::start(const AudioRecorderConfig& config, AudioRecorderCallbacks callbacks)
{
    AudioRecorder* target = recorder();
    if (!target)
        return QStringLiteral("the recorder cannot be loaded: ") + MediaModule::instance().error();
    return target->start(config, std::move(callbacks));
}

void LazyAudioRecorder::pause()
{
    // Uses the member, not recorder(): pausing, resuming or stopping before anything was started
    // must not load the library.
    if (recorder_)
        recorder_->pause();
}

void LazyAudioRecorder::resume()
{
    if (recorder_)
        recorder_->resume();
}

void LazyAudioRecorder::stop()
{
    if (recorder_)
        recorder_->stop();
}

double LazyAudioRecorder::takePeakDbfs()
{
    // Without a recorder the answer is the fixed -160.0, again without loading the module.
    return recorder_ ? recorder_->takePeakDbfs() : -160.0;
}

} // namespace brivane
