#pragma once

// The audio player of the media module: libavformat and libavcodec decode each file of the
// playlist, libavfilter's atempo changes the speed without changing the pitch, libswresample
// brings every item to one output format, and one QAudioSink, kept open from item to item, plays
// the result, so an item follows the previous one without a gap. Decoding happens on the UI thread
// as the sink needs more; 16 kHz AAC costs little. Positions come from the time the sink
// has processed, mapped back through the marks left where each decoded piece was handed out.

#include "platform/plugins/audio_player.h"

#include <QObject>

#include <memory>

namespace brivane {

class FfmpegAudioPlayer final : public QObject, public AudioPlayer {
public:
    FfmpegAudioPlayer();
    ~FfmpegAudioPlayer() override;

    void setEvents(AudioPlayerEvents events) override;
    QString setPlaylist(const QStringList& files) override;
    void play() override;
    void pause() override;
    void seek(int item, std::chrono::microseconds position) override;
    void setSpeed(double speed) override;
    int currentItem() const override;
    std::chrono::microseconds position() const override;
    bool playing() const override;
    bool completed() const override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Why `path` cannot be played (no file, no audio stream, no decoder), or an empty text.
QString checkPlayableAudio(const QString& path);

} // namespace brivane
