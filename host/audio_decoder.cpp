/*
 * Decodes the audio stream of a file to 16-bit mono samples, away from the calling thread. The
 * channel handler checks the paths and queues a job on a pool of one thread; the job runs
 * decodeToPcm() and posts the outcome back to be answered. Packets go from the demuxer to the
 * decoder, its frames through the resampler, which here changes only the sample format, and
 * PcmWriter averages the channels and writes. At the end of the input the decoder is drained first
 * and the resampler second. A failed step returns early and leaves the releasing to Decode.
 */
#include "host/audio_decoder.h"

#include "host/file_call_paths.h"
#include "platform/channels/messenger.h"

#include <QFile>
#include <QThreadPool>
#include <QtEndian>

#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace brivane::AudioDecoder {

namespace {

// The most frames converted in one pass, and so the capacity of both buffers in PcmWriter.
constexpr int kChunkFrames = 16384;

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Owns the library objects of one decode, released in reverse order of creation.
struct Decode {
    // Each pointer stays null until its object is made, and the free functions accept null, so a
    // return at any step releases just what exists.
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    ~Decode()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// The converter fills buffer(), then append() averages and writes it. The two must alternate, as
// the next conversion overwrites the same memory. The file is held by reference and has to outlive
// the writer.
class PcmWriter {
public:
    // Both vectors get their full size here and are never resized, so the pointer from buffer()
    // stays good. For stereo the first holds 2 * 16384 = 32768 samples.
    PcmWriter(QFile& file, int channels)
        : file_(file)
        , channels_(channels)
        , interleaved_(std::size_t(kChunkFrames) * std::size_t(channels))
        , mono_(kChunkFrames)
    {
    }

    // Has room for 16384 frames of interleaved samples, so no conversion may be asked for more.
    uint8_t* buffer() { return reinterpret_cast<uint8_t*>(interleaved_.data()); }

    // Averages the first `frames` frames of the buffer and appends them in one write.
    bool append(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            // Summed in 64 bits, since two loud 16-bit samples already exceed 16 bits. The average
            // itself fits again: 30000 and 20000 give 50000 / 2 = 25000.
            std::int64_t sum = 0;
            const int16_t* frame = interleaved_.data() + std::size_t(i) * std::size_t(channels_);
            for (int c = 0; c < channels_; ++c)
                sum += frame[c];
            // Integer division truncates toward zero: -3 and -4 give -3, not -4.
            mono_[std::size_t(i)] = qToLittleEndian(static_cast<int16_t>(sum / channels_));
        }
        // Two bytes for each mono sample. A short write counts as a failure, so a full disk is
        // reported as "output".
        const qint64 bytes = qint64(frames) * 2;
        return file_.write(reinterpret_cast<const char*>(mono_.data()), bytes) == bytes;
    }

private:
    QFile& file_;
    int channels_;
    std::vector<int16_t> interleaved_;
    std::vector<int16_t> mono_;
};

} // namespace

// Each check comes before the step that relies on it, and the output is not touched until the
// input has proved to have a usable audio stream.
DecodeOutcome decodeToPcm(const QString& input, const QString& output)
{
    Decode d;
    const QByteArray inputPath = QFile::encodeName(input);
    if (int rc = avformat_open_input(&d.format, inputPath.constData(), nullptr, nullptr); rc < 0)
        return {std::nullopt, avErrorText(rc)};
    if (int rc = avformat_find_stream_info(d.format, nullptr); rc < 0)
        return {std::nullopt, avErrorText(rc)};
    const AVCodec* decoder = nullptr;
    // Picks the stream and its decoder together. A negative result is itself the error code, which
    // is why the text below is made from it.
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder)
        return {std::nullopt, avErrorText(stream < 0 ? stream : AVERROR_DECODER_NOT_FOUND)};
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec)
        return {std::nullopt, QStringLiteral("buffer")};
    if (int rc = avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar); rc < 0)
        return {std::nullopt, avErrorText(rc)};
    if (int rc = avcodec_open2(d.codec, decoder, nullptr); rc < 0)
        return {std::nullopt, avErrorText(rc)};

    // Read from the opened codec, since opening may correct what the container said.
    const int channels = d.codec->ch_layout.nb_channels;
    const int rate = d.codec->sample_rate;
    // Neither an empty frame nor a rate that is not positive describes audio to average or
    // resample on the app's side.
    if (channels <= 0 || rate <= 0)
        return {std::nullopt, QStringLiteral("format")};

    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {std::nullopt, QStringLiteral("output")};

    // Layout and rate are the same on both sides, so the number of frames does not change. Mixing
    // is left to PcmWriter, whose plain average would otherwise give way to the library's own
    // channel weights.
    if (swr_alloc_set_opts2(&d.resampler, &d.codec->ch_layout, AV_SAMPLE_FMT_S16, rate, &d.codec->ch_layout,
                            d.codec->sample_fmt, rate, 0, nullptr) < 0 ||
        swr_init(d.resampler) < 0)
        return {std::nullopt, QStringLiteral("buffer")};
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame)
        return {std::nullopt, QStringLiteral("buffer")};

    PcmWriter writer(file, channels);
    // Converts what the frame holds (or, without one, what the converter still buffers) in
    // chunks of at most 16384 frames.
    auto convert = [&](const AVFrame* frame) -> QString {
        uint8_t* out = writer.buffer();
        // What does not fit in one pass stays in the converter, and the calls without input below
        // fetch it. A frame of 40000 samples comes out as 16384, 16384 and 7232.
        int got = frame ? swr_convert(d.resampler, &out, kChunkFrames,
                                      const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples)
                        : swr_convert(d.resampler, &out, kChunkFrames, nullptr, 0);
        while (got > 0) {
            if (!writer.append(got))
                return QStringLiteral("output");
            // A pass that was not filled means nothing is left. One filled exactly needs another
            // call, which then returns 0.
            if (got < kChunkFrames)
                break;
            got = swr_convert(d.resampler, &out, kChunkFrames, nullptr, 0);
        }
        return got < 0 ? avErrorText(got) : QString();
    };
    auto receiveFrames = [&]() -> QString {
        for (;;) {
            const int rc = avcodec_receive_frame(d.codec, d.frame);
            // The decoder wants another packet, or has been drained to its end. Neither is a
            // failure.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return {};
            if (rc < 0)
                return avErrorText(rc);
            const QString failure = convert(d.frame);
            // Released before the failure is looked at, so both ways out leave the frame empty for
            // its next use.
            av_frame_unref(d.frame);
            if (!failure.isEmpty())
                return failure;
        }
    };

    for (;;) {
        const int rc = av_read_frame(d.format, d.packet);
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0)
            return {std::nullopt, avErrorText(rc)};
        // Packets of other streams, such as a cover picture, must not reach this decoder.
        if (d.packet->stream_index != stream) {
            av_packet_unref(d.packet);
            continue;
        }
        const int sent = avcodec_send_packet(d.codec, d.packet);
        // The decoder has taken its own reference by now, so the packet can be emptied for the
        // next read.
        av_packet_unref(d.packet);
        if (sent < 0 && sent != AVERROR(EAGAIN))
            return {std::nullopt, avErrorText(sent)};
        // Taking out the frames after each packet keeps room in the decoder for the next one.
        if (QString failure = receiveFrames(); !failure.isEmpty())
            return {std::nullopt, failure};
    }
    // A null packet ends the decoder's input and makes it release the frames it was holding back.
    // Only when those have gone through the converter can the converter itself be emptied with
    // convert(nullptr).
    avcodec_send_packet(d.codec, nullptr);
    if (QString failure = receiveFrames(); !failure.isEmpty())
        return {std::nullopt, failure};
    if (QString failure = convert(nullptr); !failure.isEmpty())
        return {std::nullopt, failure};
    // Closing writes out what QFile still buffers, before the caller is told the rate.
    file.close();
    return {rate, {}};
}

// Sets up the handler for decodeToPcm calls. Wrong methods and missing paths are answered at once,
// without using the worker.
void registerChannel(MessengerEnd& messenger)
{
    // One worker: decodes wait for each other. The pool lives with the bridge and, when the
    // bridge goes, waits for the running decode, whose answer is then dropped.
    auto* worker = new QThreadPool(&messenger);
    worker->setMaxThreadCount(1);
    worker->setObjectName(QStringLiteral("audio_decoder"));

    messenger.setMessageHandler(QString::fromLatin1(kName), [worker](const MethodCall& call, Reply reply) {
        if (call.method != u"decodeToPcm") {
            reply.notImplemented();
            return;
        }
        const std::optional<FileCallPaths> paths = fileCallPaths(call.arguments);
        if (!paths) {
            reply.error(QStringLiteral("args"), QStringLiteral("input e output obbligatori"));
            return;
        }
        // The answer goes back to the bridge's thread; the reply moves along so that no copy of
        // it ends on the worker.
        worker->start([worker, reply, input = paths->input, output = paths->output]() mutable {
            DecodeOutcome outcome = decodeToPcm(input, output);
            // The pool object lives on the thread that registered the channel, so naming it as the
            // receiver makes the queued answer run there.
            QMetaObject::invokeMethod(
                worker,
                [reply = std::move(reply), outcome = std::move(outcome)] {
                    if (outcome.sampleRate)
                        reply.success(*outcome.sampleRate);
                    else
                        reply.error(QStringLiteral("decode"), outcome.error);
                },
                Qt::QueuedConnection);
        });
    });
}

} // namespace brivane::AudioDecoder
