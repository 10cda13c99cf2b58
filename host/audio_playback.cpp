#include "host/audio_playback.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <deque>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace brivane {

using std::chrono::microseconds;

namespace {

constexpr int kOutputRate = 48000;
constexpr int kOutputChannels = 2;
constexpr int kOutputFrameBytes = kOutputChannels * 2;
constexpr std::chrono::milliseconds kTick{20};
constexpr int kTicksPerPosition = 5;

// One file of the playlist, decoded frame by frame.
class ItemDecoder {
public:
    ~ItemDecoder()
    {
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
        avformat_close_input(&format_);
    }

    QString open(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (avformat_open_input(&format_, name.constData(), nullptr, nullptr) < 0)
            return QStringLiteral("cannot open %1").arg(path);
        if (avformat_find_stream_info(format_, nullptr) < 0)
            return QStringLiteral("cannot read %1").arg(path);
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream_ < 0 || !decoder)
            return QStringLiteral("no audio in %1").arg(path);
        codec_ = avcodec_alloc_context3(decoder);
        if (!codec_ || avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0 ||
            avcodec_open2(codec_, decoder, nullptr) < 0)
            return QStringLiteral("cannot decode %1").arg(path);
        packet_ = av_packet_alloc();
        return {};
    }

    // The next decoded frame into `frame`; false at the end of the file or on a broken one.
    bool next(AVFrame* frame)
    {
        for (;;) {
            const int received = avcodec_receive_frame(codec_, frame);
            if (received == 0)
                return true;
            if (received == AVERROR_EOF || (received != AVERROR(EAGAIN)))
                return false;
            if (flushed_)
                return false;
            const int read = av_read_frame(format_, packet_);
            if (read < 0) {
                flushed_ = true;
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_)
                avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
        }
    }

private:
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    int stream_ = -1;
    bool flushed_ = false;
};

// abuffer -> atempo -> abuffersink for one input format and one speed.
class TempoGraph {
public:
    ~TempoGraph() { avfilter_graph_free(&graph_); }

    bool build(const AVFrame* like, double speed)
    {
        rate_ = like->sample_rate;
        format_ = like->format;
        av_channel_layout_copy(&layout_, &like->ch_layout);
        speed_ = speed;
        graph_ = avfilter_graph_alloc();
        char layoutName[64] = {0};
        av_channel_layout_describe(&like->ch_layout, layoutName, sizeof layoutName);
        const QByteArray sourceArgs = QStringLiteral("time_base=1/%1:sample_rate=%1:sample_fmt=%2:channel_layout=%3")
                                          .arg(rate_)
                                          .arg(QString::fromLatin1(av_get_sample_fmt_name(AVSampleFormat(format_))))
                                          .arg(QString::fromLatin1(layoutName))
                                          .toLatin1();
        const QByteArray tempoArgs = QByteArray::number(speed, 'f', 4);
        AVFilterContext* tempo = nullptr;
        if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("abuffer"), "in", sourceArgs.constData(),
                                         nullptr, graph_) < 0 ||
            avfilter_graph_create_filter(&tempo, avfilter_get_by_name("atempo"), "tempo", tempoArgs.constData(),
                                         nullptr, graph_) < 0 ||
            avfilter_graph_create_filter(&sink_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph_) <
                0)
            return false;
        return avfilter_link(source_, 0, tempo, 0) >= 0 && avfilter_link(tempo, 0, sink_, 0) >= 0 &&
            avfilter_graph_config(graph_, nullptr) >= 0;
    }

    bool accepts(const AVFrame* frame, double speed) const
    {
        return graph_ && frame->sample_rate == rate_ && frame->format == format_ && speed == speed_ &&
            av_channel_layout_compare(&frame->ch_layout, &layout_) == 0;
    }

    bool push(AVFrame* frame) { return av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0; }
    bool finish() { return av_buffersrc_add_frame_flags(source_, nullptr, 0) >= 0; }
    bool pull(AVFrame* out) { return av_buffersink_get_frame(sink_, out) >= 0; }
    double speed() const { return speed_; }
    int rate() const { return rate_; }

private:
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    int rate_ = 0;
    int format_ = -1;
    AVChannelLayout layout_{};
    double speed_ = 1.0;
};

// Where a piece of output came from: the frame of the sink's output it starts at, the item and
// the position in that item of its first sample, and how fast it runs through the item.
struct OutputMark {
    qint64 outputFrame = 0;
    int item = 0;
    qint64 itemUs = 0;
    double speed = 1.0;
};

} // namespace

struct FfmpegAudioPlayer::Impl {
    AudioPlayerEvents events;
    QStringList files;
    double speed = 1.0;
    bool playing = false;
    bool completed = false;

    std::unique_ptr<QAudioSink> sink;
    bool sinkStarted = false;
    QTimer tick;

    // The decoding side.
    std::unique_ptr<ItemDecoder> decoder;
    std::unique_ptr<TempoGraph> graph;
    SwrContext* resampler = nullptr;
    int resamplerRate = 0;
    int resamplerFormat = -1;
    AVChannelLayout resamplerLayout{};
    AVFrame* decoded = av_frame_alloc();
    AVFrame* tempoOut = av_frame_alloc();
    int decodeItem = 0;
    qint64 skipUs = 0;       // to drop at the start of the item being opened
    int graphItem = 0;       // the item the graph's next output belongs to
    qint64 graphItemUs = 0;  // and its position there
    bool endReached = false; // every item decoded and drained
    QByteArray pending;      // output not yet handed to the sink
    qint64 handedFrames = 0; // handed to the sink since it started
    std::deque<OutputMark> marks;

    // Where playback was put by the last seek, until the sink reports having played anything.
    int startItem = 0;
    qint64 startUs = 0;
    qint64 stalledTicks = 0;
    qint64 lastProcessed = -1;

    Impl() { tick.setInterval(kTick); }

    ~Impl()
    {
        if (sink)
            sink->stop();
        swr_free(&resampler);
        av_frame_free(&decoded);
        av_frame_free(&tempoOut);
    }

    // The sound server tells the processed time only now and then, so between its reports the
    // time the sink has been running fills in; never past what it was given.
    QElapsedTimer runClock;
    qint64 runBeforeMs = 0; // running time before the last pause

    qint64 runningFrames() const
    {
        const qint64 ms = runBeforeMs + (runClock.isValid() ? runClock.elapsed() : 0);
        return ms * kOutputRate / 1000;
    }

    qint64 processedFrames() const
    {
        if (!sink || !sinkStarted)
            return 0;
        const qint64 reported = sink->processedUSecs() * kOutputRate / 1000000;
        return std::min(std::max(reported, runningFrames()), handedFrames);
    }

    // The item and the position in it that the sink has played up to.
    std::pair<int, qint64> heard() const
    {
        const qint64 played = processedFrames();
        const OutputMark* found = nullptr;
        for (const OutputMark& mark : marks) {
            if (mark.outputFrame > played)
                break;
            found = &mark;
        }
        if (!found)
            return {startItem, startUs};
        const qint64 into = (played - found->outputFrame) * 1000000 / kOutputRate;
        return {found->item, found->itemUs + qint64(double(into) * found->speed)};
    }

    void resetDecoding(int item, qint64 us)
    {
        decoder.reset();
        graph.reset();
        decodeItem = item;
        skipUs = us;
        graphItem = item;
        graphItemUs = us;
        endReached = files.isEmpty();
        pending.clear();
        handedFrames = 0;
        marks.clear();
        startItem = item;
        startUs = us;
        stalledTicks = 0;
        lastProcessed = -1;
        runClock.invalidate();
        runBeforeMs = 0;
    }

    void appendOutput(AVFrame* frame)
    {
        if (!resampler || resamplerRate != frame->sample_rate || resamplerFormat != frame->format ||
            av_channel_layout_compare(&resamplerLayout, &frame->ch_layout) != 0) {
            swr_free(&resampler);
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, kOutputRate, &frame->ch_layout,
                                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler) < 0) {
                swr_free(&resampler);
                return;
            }
            resamplerRate = frame->sample_rate;
            resamplerFormat = frame->format;
            av_channel_layout_copy(&resamplerLayout, &frame->ch_layout);
        }
        const int room = int(swr_get_out_samples(resampler, frame->nb_samples));
        const qsizetype before = pending.size();
        pending.resize(before + qsizetype(room) * kOutputFrameBytes);
        auto* out = reinterpret_cast<uint8_t*>(pending.data() + before);
        const int made =
            swr_convert(resampler, &out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        pending.resize(before + qsizetype(std::max(made, 0)) * kOutputFrameBytes);
        marks.push_back({handedFrames + before / kOutputFrameBytes, graphItem, graphItemUs, graph->speed()});
        graphItemUs += qint64(double(frame->nb_samples) * graph->speed() * 1e6 / graph->rate());
    }

    void drainGraph()
    {
        while (graph && graph->pull(tempoOut)) {
            appendOutput(tempoOut);
            av_frame_unref(tempoOut);
        }
    }

    void finishGraph()
    {
        if (!graph)
            return;
        if (graph->finish())
            drainGraph();
        graph.reset();
    }

    // Drops what lies before `skipUs` in a freshly decoded frame; false when all of it does.
    bool trimStart(AVFrame* frame, qint64& frameStartUs)
    {
        const qint64 frameUs = qint64(frame->nb_samples) * 1000000 / frame->sample_rate;
        if (frameStartUs + frameUs <= skipUs) {
            frameStartUs += frameUs;
            return false;
        }
        const int drop = int((skipUs - frameStartUs) * frame->sample_rate / 1000000);
        if (drop > 0 && drop < frame->nb_samples) {
            AVFrame* rest = av_frame_alloc();
            rest->format = frame->format;
            rest->sample_rate = frame->sample_rate;
            av_channel_layout_copy(&rest->ch_layout, &frame->ch_layout);
            rest->nb_samples = frame->nb_samples - drop;
            av_frame_get_buffer(rest, 0);
            av_samples_copy(rest->extended_data, frame->extended_data, 0, drop, rest->nb_samples,
                            frame->ch_layout.nb_channels, AVSampleFormat(frame->format));
            av_frame_unref(frame);
            av_frame_move_ref(frame, rest);
            av_frame_free(&rest);
        }
        skipUs = 0;
        return true;
    }

    qint64 decodedUs = 0; // position in the decoding item of the next decoded frame
    qint64 itemEndUs = 0; // where the last item to be decoded to its end ended

    // Decodes one frame of the current item through the tempo filter into `pending`, or moves
    // to the next item, or notes the end.
    void produce()
    {
        if (!decoder) {
            if (decodeItem >= files.size()) {
                finishGraph();
                endReached = true;
                return;
            }
            decoder = std::make_unique<ItemDecoder>();
            decodedUs = 0;
            if (!decoder->open(files.at(decodeItem)).isEmpty()) {
                decoder.reset();
                ++decodeItem;
                return;
            }
        }
        if (!decoder->next(decoded)) {
            // The item ends: what the filter still holds belongs to it, the next item starts at 0.
            finishGraph();
            itemEndUs = graphItemUs;
            decoder.reset();
            ++decodeItem;
            graphItem = decodeItem;
            graphItemUs = 0;
            skipUs = 0;
            return;
        }
        if (skipUs > 0 && !trimStart(decoded, decodedUs)) {
            av_frame_unref(decoded);
            return;
        }
        if (!graph || !graph->accepts(decoded, speed)) {
            finishGraph();
            graph = std::make_unique<TempoGraph>();
            if (!graph->build(decoded, speed)) {
                graph.reset();
                av_frame_unref(decoded);
                return;
            }
        }
        decodedUs += qint64(decoded->nb_samples) * 1000000 / std::max(decoded->sample_rate, 1);
        // A frame the filter refuses is dropped; the next one is tried.
        (void)graph->push(decoded);
        av_frame_unref(decoded);
        drainGraph();
    }

    void emitPosition()
    {
        if (!events.onPosition)
            return;
        const auto [item, us] = heard();
        events.onPosition(item, microseconds(us));
    }

    void emitState()
    {
        if (events.onState)
            events.onState(playing, completed);
    }

    int ticks = 0;
    QIODevice* output = nullptr; // the sink's, while started

    // Keeps about a fifth of a second of output ahead of what the sink has played. Written here
    // rather than pulled by the sink, and not bounded by the room the sink reports: right after
    // a start that room can read 0 long after the stream has run dry.
    void feed()
    {
        if (!output || !sink)
            return;
        const qint64 ahead = handedFrames - processedFrames();
        const qint64 wanted = (kOutputRate / 5 - ahead) * kOutputFrameBytes;
        if (wanted <= 0)
            return;
        while (pending.size() < wanted && !endReached)
            produce();
        const qint64 count = std::min<qint64>(wanted, pending.size()) / kOutputFrameBytes * kOutputFrameBytes;
        if (count <= 0)
            return;
        const qint64 written =
            std::max<qint64>(output->write(pending.constData(), count), 0) / kOutputFrameBytes * kOutputFrameBytes;
        pending.remove(0, written);
        handedFrames += written / kOutputFrameBytes;
    }

    void onTick()
    {
        feed();
        if (++ticks % kTicksPerPosition == 0)
            emitPosition();
        if (!endReached || !pending.isEmpty())
            return;
        const qint64 played = processedFrames();
        stalledTicks = played == lastProcessed ? stalledTicks + 1 : 0;
        lastProcessed = played;
        // Heard to the end, or the sink has stopped moving with nothing left to give it.
        if (played + kOutputRate / 50 >= handedFrames || stalledTicks >= 6)
            complete();
    }

    void complete()
    {
        tick.stop();
        if (sink)
            sink->stop();
        sinkStarted = false;
        output = nullptr;
        const int last = std::max<int>(int(files.size()) - 1, 0);
        resetDecoding(last, itemEndUs);
        endReached = true;
        playing = false;
        completed = true;
        emitPosition();
        emitState();
    }

    // False when no sound output could be opened (no sound server, no device): nothing then
    // plays, rather than a player that says it plays and never moves.
    bool startSink()
    {
        if (!sink) {
            QAudioFormat format;
            format.setSampleRate(kOutputRate);
            format.setChannelCount(kOutputChannels);
            format.setSampleFormat(QAudioFormat::Int16);
            sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
            // A short buffer: positions and seeks follow what is heard closely.
            sink->setBufferSize(kOutputRate * kOutputFrameBytes / 4);
        }
        output = sink->start();
        if (!output || sink->error() != QAudio::NoError) {
            sink.reset();
            output = nullptr;
            sinkStarted = false;
            return false;
        }
        sinkStarted = true;
        runClock.start();
        feed();
        return true;
    }
};

FfmpegAudioPlayer::FfmpegAudioPlayer()
    : impl_(std::make_unique<Impl>())
{
    QObject::connect(&impl_->tick, &QTimer::timeout, this, [this] { impl_->onTick(); });
}

FfmpegAudioPlayer::~FfmpegAudioPlayer() = default;

void FfmpegAudioPlayer::setEvents(AudioPlayerEvents events)
{
    impl_->events = std::move(events);
}

QString checkPlayableAudio(const QString& path)
{
    ItemDecoder decoder;
    return decoder.open(path);
}

QString FfmpegAudioPlayer::setPlaylist(const QStringList& files)
{
    for (const QString& file : files) {
        if (const QString why = checkPlayableAudio(file); !why.isEmpty())
            return why;
    }
    Impl& d = *impl_;
    d.tick.stop();
    if (d.sink)
        d.sink->stop();
    d.sinkStarted = false;
    d.output = nullptr;
    d.files = files;
    const bool wasPlaying = d.playing || d.completed;
    d.playing = false;
    d.completed = false;
    d.resetDecoding(0, 0);
    if (wasPlaying)
        d.emitState();
    d.emitPosition();
    return {};
}

void FfmpegAudioPlayer::play()
{
    Impl& d = *impl_;
    if (d.files.isEmpty() || d.playing)
        return;
    if (d.completed)
        seek(0, microseconds(0));
    if (d.sinkStarted && d.sink->state() == QAudio::SuspendedState) {
        d.sink->resume();
        d.runClock.start();
    } else if (!d.startSink()) {
        return;
    }
    d.playing = true;
    d.tick.start();
    d.emitState();
}

void FfmpegAudioPlayer::pause()
{
    Impl& d = *impl_;
    if (!d.playing)
        return;
    if (d.sinkStarted)
        d.sink->suspend();
    if (d.runClock.isValid())
        d.runBeforeMs += d.runClock.elapsed();
    d.runClock.invalidate();
    d.tick.stop();
    d.playing = false;
    d.emitPosition();
    d.emitState();
}

void FfmpegAudioPlayer::seek(int item, microseconds position)
{
    Impl& d = *impl_;
    const int last = std::max<int>(int(d.files.size()) - 1, 0);
    item = std::clamp(item, 0, last);
    const qint64 us = std::max<qint64>(position.count(), 0);
    const bool resume = d.playing;
    if (d.sinkStarted)
        d.sink->stop();
    d.sinkStarted = false;
    d.output = nullptr;
    d.resetDecoding(item, us);
    const bool wasCompleted = std::exchange(d.completed, false);
    if (resume && !d.startSink()) {
        d.tick.stop();
        d.playing = false;
        d.emitPosition();
        d.emitState();
        return;
    }
    d.emitPosition();
    if (wasCompleted)
        d.emitState();
}

void FfmpegAudioPlayer::setSpeed(double speed)
{
    impl_->speed = std::clamp(speed, 0.5, 2.0);
}

int FfmpegAudioPlayer::currentItem() const
{
    return impl_->heard().first;
}

microseconds FfmpegAudioPlayer::position() const
{
    return microseconds(impl_->heard().second);
}

bool FfmpegAudioPlayer::playing() const
{
    return impl_->playing;
}

bool FfmpegAudioPlayer::completed() const
{
    return impl_->completed;
}

} // namespace brivane
