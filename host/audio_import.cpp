/*
 * Converts an audio input to 16 kHz mono AAC in an ADTS file, with progress and cancelling. The
 * channel handler queues a job that opens the source and calls convert(), which runs a Converter
 * and turns its exceptions into an outcome. Samples pass from the demuxer through decoder,
 * resampler, fifo and encoder to the muxer, as far as whole encoder frames allow, before the next
 * packet is read. openInput() has to come before openOutput(), and at the end the stages are
 * drained in the order of the flow. The cancel flag is shared between the bridge's thread and the
 * worker.
 */
#include "host/audio_import.h"

#include "host/file_call_paths.h"
#include "platform/channels/method_channel.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace brivane::AudioImport {

namespace {

// The fixed form of the output. The sample rate is also the time base of the encoder, so
// timestamps there simply count samples.
constexpr int kTargetRate = 16000;
constexpr int kTargetBitRate = 48000;
constexpr int kIoBufferBytes = 32768;

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The source for plain files. open() has to succeed before the object is handed on, as
// openInputFile() sees to.
class FileSource final : public InputSource {
public:
    explicit FileSource(const QString& path)
        : file_(path)
    {
    }
    bool open() { return file_.open(QIODevice::ReadOnly); }
    int read(char* buffer, int size) override { return int(file_.read(buffer, size)); }
    bool seek(qint64 offset) override { return file_.seek(offset); }
    qint64 size() const override { return file_.size(); }

private:
    QFile file_;
};

// The source seen by libavformat, with the position it needs for relative seeks.
struct SourceIo {
    InputSource* source = nullptr;
    // Offset in bytes from the start, moved on by readSource() and set by seekSource().
    qint64 position = 0;
};

// Translates the source's results into the library's: negative becomes an I/O error and 0 the end
// of the input. Keeping the two apart lets run() tell a broken read from a complete file.
int readSource(void* opaque, uint8_t* buffer, int size)
{
    auto* io = static_cast<SourceIo*>(opaque);
    const int got = io->source->read(reinterpret_cast<char*>(buffer), size);
    if (got < 0)
        return AVERROR(EIO);
    if (got == 0)
        return AVERROR_EOF;
    io->position += got;
    return got;
}

// Called by the library to move in the source. The result is the new absolute offset or a negative
// error.
int64_t seekSource(void* opaque, int64_t offset, int whence)
{
    auto* io = static_cast<SourceIo*>(opaque);
    const qint64 size = io->source->size();
    // A question for the length, not a move, so the position stays. A negative size means the
    // length is unknown and is answered as not supported.
    if (whence & AVSEEK_SIZE)
        return size >= 0 ? size : AVERROR(ENOSYS);
    qint64 target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        // From position 32768, an offset of -768 leads to 32000.
        target = io->position + offset;
        break;
    case SEEK_END:
        target = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // The position changes only after the source has really moved, so a refused seek leaves both
    // in agreement.
    if (target < 0 || !io->source->seek(target))
        return AVERROR(EIO);
    io->position = target;
    return target;
}

// Owns the library objects of one conversion, released in reverse order of creation.
struct Conversion {
    // Its address is given to the custom reader, so a Conversion must stay where it is while that
    // reader exists.
    SourceIo io;
    AVIOContext* input = nullptr;
    AVFormatContext* demuxer = nullptr;
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFormatContext* muxer = nullptr;
    AVAudioFifo* fifo = nullptr;
    // Serves both ends: the demuxer reads input packets into it and the encoder writes its output
    // packets into it.
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    AVFrame* block = nullptr;
    bool headerWritten = false;

    ~Conversion()
    {
        av_frame_free(&block);
        av_frame_free(&decoded);
        av_packet_free(&packet);
        if (fifo)
            av_audio_fifo_free(fifo);
        if (muxer) {
            // Closed before the muxer's context is freed, because the pointer to the open file
            // lives in that context. After a finished run it is already null and nothing happens.
            avio_closep(&muxer->pb);
            avformat_free_context(muxer);
        }
        avcodec_free_context(&encoder);
        swr_free(&resampler);
        avcodec_free_context(&decoder);
        avformat_close_input(&demuxer);
        // The demuxer was told the reader is not its own, so the reader is freed here, after the
        // demuxer. The buffer is taken from the reader because the library may have replaced the
        // one it was given.
        if (input) {
            av_freep(&input->buffer);
            avio_context_free(&input);
        }
    }
};

// Thrown by any step of the Converter and caught in convert(), with the text that ends up in the
// outcome.
struct Failure {
    QString text;
};

// The input is longer than an import may be.
struct TooLong { };

// Only negative results are errors. Zero and positive ones, such as a count of samples, pass.
void check(int rc)
{
    if (rc < 0)
        throw Failure{avErrorText(rc)};
}

// Does one conversion, for which run() is called once. The source and the hooks are only referred
// to and must outlive it.
class Converter {
public:
    Converter(InputSource& source, const QString& output, const ConvertHooks& hooks)
        : output_(output)
        , hooks_(hooks)
    {
        c_.io.source = &source;
    }

    // Returns done or cancelled, and throws for anything else. A cancelled run leaves an
    // unfinished output file to its caller.
    ConvertResult run()
    {
        openInput();
        openOutput();
        while (true) {
            // Asked before each packet, so a cancel takes effect after the packet in hand at the
            // latest. The draining at the end is no longer interrupted.
            if (hooks_.cancelled && hooks_.cancelled())
                return ConvertResult::cancelled;
            const int rc = av_read_frame(c_.demuxer, c_.packet);
            if (rc == AVERROR_EOF) {
                // A demuxer may call a failed read the end of its input: the source says which.
                if (c_.demuxer->pb && c_.demuxer->pb->error < 0)
                    throw Failure{avErrorText(c_.demuxer->pb->error)};
                break;
            }
            check(rc); // a damaged file must not import as a shorter lecture
            if (c_.packet->stream_index == stream_) {
                ++packets_;
                // Worked out before decoding, because receiveDecoded() may refill this same packet
                // with encoder output. Nothing after that call may read the input packet's fields.
                const double fraction = fractionRead(*c_.packet);
                // The decoder skips packets it rejects, as players do.
                if (avcodec_send_packet(c_.decoder, c_.packet) >= 0)
                    receiveDecoded();
                report(fraction);
            }
            av_packet_unref(c_.packet);
        }
        // Ends the decoder's input, so that the frames it held back come out and are counted
        // before the checks below.
        avcodec_send_packet(c_.decoder, nullptr);
        receiveDecoded();
        if (packets_ > 0 && decodedFrames_ == 0)
            throw Failure{QStringLiteral("no packet of the input could be decoded")};
        // Less than the header promised, beyond rounding and the codec's priming: the rest was cut
        // off or dropped as damaged, and what is left would not keep its times.
        const double decodedSeconds = double(decodedSamples_) / double(c_.decoder->sample_rate);
        // The allowance is 2 % of the length but at least one second. A header of 30 s needs 29 s
        // decoded, one of 3600 s needs 3528 s.
        if (durationReliable_ && decodedSeconds < duration_ - std::max(1.0, duration_ * 0.02))
            throw Failure{QStringLiteral("the file is damaged: its header says %1 s, only %2 s could be read")
                              .arg(duration_, 0, 'f', 1)
                              .arg(decodedSeconds, 0, 'f', 1)};
        // From here each stage is emptied into the next: the resampler's rest into the fifo, the
        // fifo's short last block into the encoder, the encoder's packets into the file. Another
        // order would leave samples behind.
        resample(nullptr, 0);
        encodeBlocks(true);
        check(avcodec_send_frame(c_.encoder, nullptr));
        writeEncoded();
        check(av_write_trailer(c_.muxer));
        // The close writes out the last buffered bytes, so its result is checked too. Only then is
        // 1.0 reported.
        check(avio_closep(&c_.muxer->pb));
        report(1.0);
        return ConvertResult::done;
    }

private:
    // Opens the source, picks its audio stream, opens the decoder and finds the length. It runs
    // before any output exists.
    void openInput()
    {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
        if (!buffer)
            throw Failure{QStringLiteral("buffer")};
        // A reader only: the write flag is 0 and there is no write function. Once this succeeds
        // the buffer belongs to the reader; if it fails, the buffer still has to be freed by hand.
        c_.input = avio_alloc_context(buffer, kIoBufferBytes, 0, &c_.io, &readSource, nullptr, &seekSource);
        if (!c_.input) {
            av_free(buffer);
            throw Failure{QStringLiteral("buffer")};
        }
        c_.demuxer = avformat_alloc_context();
        if (!c_.demuxer)
            throw Failure{QStringLiteral("buffer")};
        c_.demuxer->pb = c_.input;
        c_.demuxer->flags |= AVFMT_FLAG_CUSTOM_IO;
        // On failure the library frees the context; the custom reader stays ours.
        if (int rc = avformat_open_input(&c_.demuxer, nullptr, nullptr, nullptr); rc < 0) {
            c_.demuxer = nullptr;
            throw Failure{avErrorText(rc)};
        }
        check(avformat_find_stream_info(c_.demuxer, nullptr));
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(c_.demuxer, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec)
            throw Failure{avErrorText(stream_ < 0 ? stream_ : AVERROR_DECODER_NOT_FOUND)};
        const AVStream* st = c_.demuxer->streams[stream_];
        c_.decoder = avcodec_alloc_context3(codec);
        if (!c_.decoder)
            throw Failure{QStringLiteral("buffer")};
        check(avcodec_parameters_to_context(c_.decoder, st->codecpar));
        // Tells the decoder in which unit the packets' timestamps count.
        c_.decoder->pkt_timebase = st->time_base;
        check(avcodec_open2(c_.decoder, codec, nullptr));
        if (c_.decoder->sample_rate <= 0 || c_.decoder->ch_layout.nb_channels <= 0)
            throw Failure{QStringLiteral("format")};
        // Such a layout knows only how many channels there are, not which, and mixing needs to
        // know. The count is saved first because the uninit clears it.
        if (c_.decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            const int channels = c_.decoder->ch_layout.nb_channels;
            av_channel_layout_uninit(&c_.decoder->ch_layout);
            av_channel_layout_default(&c_.decoder->ch_layout, channels);
        }
        // The stream's own length is preferred, with the container's as the fallback in
        // microseconds. A duration of 1323000 in a time base of 1/44100 is 30 s. Without either,
        // duration_ stays 0.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
            duration_ = double(st->duration) * av_q2d(st->time_base);
            start_ = st->start_time != AV_NOPTS_VALUE ? double(st->start_time) * av_q2d(st->time_base) : 0.0;
        } else if (c_.demuxer->duration > 0) {
            duration_ = double(c_.demuxer->duration) / AV_TIME_BASE;
            start_ = c_.demuxer->start_time != AV_NOPTS_VALUE ? double(c_.demuxer->start_time) / AV_TIME_BASE : 0.0;
        }
        bytes_ = c_.io.source->size();
        // A length guessed from the bit rate is no promise; one from the header or the
        // timestamps is.
        durationReliable_ = duration_ > 0 && c_.demuxer->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
        // Refuses a long input before anything is decoded. receiveDecoded() applies the limit
        // again to what is really produced, for inputs that give no length or too short a one.
        if (duration_ > kMaxImportSeconds)
            throw TooLong{};
    }

    // Builds the encoder, resampler, fifo and muxer. The resampler needs the format of the opened
    // decoder.
    void openOutput()
    {
        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        if (!codec)
            throw Failure{QStringLiteral("the aac encoder is missing")};
        c_.encoder = avcodec_alloc_context3(codec);
        if (!c_.encoder)
            throw Failure{QStringLiteral("buffer")};
        c_.encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c_.encoder->sample_rate = kTargetRate;
        c_.encoder->bit_rate = kTargetBitRate;
        c_.encoder->time_base = AVRational{1, kTargetRate};
        av_channel_layout_default(&c_.encoder->ch_layout, 1);
        check(avcodec_open2(c_.encoder, codec, nullptr));

        // Every input channel is mixed into the one output channel.
        check(swr_alloc_set_opts2(&c_.resampler, &c_.encoder->ch_layout, AV_SAMPLE_FMT_FLTP, kTargetRate,
                                  &c_.decoder->ch_layout, c_.decoder->sample_fmt, c_.decoder->sample_rate, 0, nullptr));
        check(swr_init(c_.resampler));
        // Room for four encoder frames to begin with. The fifo grows by itself when more is
        // written.
        c_.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, c_.encoder->frame_size * 4);
        c_.packet = av_packet_alloc();
        c_.decoded = av_frame_alloc();
        c_.block = av_frame_alloc();
        if (!c_.fifo || !c_.packet || !c_.decoded || !c_.block)
            throw Failure{QStringLiteral("buffer")};
        // Format, layout and sample count have to be set before the buffer is requested, since
        // they decide its size.
        c_.block->format = AV_SAMPLE_FMT_FLTP;
        c_.block->sample_rate = kTargetRate;
        check(av_channel_layout_copy(&c_.block->ch_layout, &c_.encoder->ch_layout));
        c_.block->nb_samples = c_.encoder->frame_size;
        check(av_frame_get_buffer(c_.block, 0));

        const QByteArray path = QFile::encodeName(output_);
        // The format is given by name, so the extension of the output path does not matter.
        check(avformat_alloc_output_context2(&c_.muxer, nullptr, "adts", path.constData()));
        AVStream* out = avformat_new_stream(c_.muxer, nullptr);
        if (!out)
            throw Failure{QStringLiteral("buffer")};
        out->time_base = c_.encoder->time_base;
        check(avcodec_parameters_from_context(out->codecpar, c_.encoder));
        // This creates the file. It comes after the encoder and resampler are ready, so a failure
        // in setting those up does not create one.
        check(avio_open(&c_.muxer->pb, path.constData(), AVIO_FLAG_WRITE));
        check(avformat_write_header(c_.muxer, nullptr));
    }

    // How much of the input lies behind the end of this packet, from 0 to 1. With a start of 5 s
    // and a length of 100 s, a packet ending at 30 s gives 0.25.
    double fractionRead(const AVPacket& packet) const
    {
        double fraction = 0;
        if (duration_ > 0 && packet.pts != AV_NOPTS_VALUE) {
            const AVRational base = c_.demuxer->streams[stream_]->time_base;
            const double end = double(packet.pts + std::max<int64_t>(packet.duration, 0)) * av_q2d(base);
            fraction = (end - start_) / duration_;
        } else if (bytes_ > 0) {
            // Without usable times, the share of bytes read stands in. With no known size either,
            // the fraction stays 0.
            fraction = double(avio_tell(c_.demuxer->pb)) / double(bytes_);
        }
        // Timestamps from the file can lie outside its stated length, so the result is forced into
        // the range the progress hook expects.
        return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    }

    void report(double fraction)
    {
        if (hooks_.progress)
            hooks_.progress(fraction);
    }

    // Takes out what the decoder has ready and passes each frame on as far as the encoder. Damaged
    // data ends the round without an error, and the loss shows in the count of samples that run()
    // checks.
    void receiveDecoded()
    {
        while (true) {
            const int rc = avcodec_receive_frame(c_.decoder, c_.decoded);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF || rc == AVERROR_INVALIDDATA)
                return;
            check(rc);
            ++decodedFrames_;
            decodedSamples_ += c_.decoded->nb_samples;
            // Measured by the samples already given to the encoder, so it holds whatever the input
            // claimed about its length.
            if (double(nextPts_) / kTargetRate > kMaxImportSeconds)
                throw TooLong{};
            resample(const_cast<const uint8_t**>(c_.decoded->extended_data), c_.decoded->nb_samples);
            av_frame_unref(c_.decoded);
            // Encoding after each frame keeps the fifo short, however long the input is.
            encodeBlocks(false);
        }
    }

    // Resamples `frames` input frames (none: what the resampler still holds) into the fifo.
    void resample(const uint8_t** input, int frames)
    {
        // An upper bound that includes what the resampler still holds, not the exact number. From
        // 44100 Hz, 1024 frames become about 372, and swr_convert() tells how many there really
        // are.
        const int room = swr_get_out_samples(c_.resampler, frames);
        check(room);
        if (room == 0)
            return;
        // Only ever grown, so later frames of the same size allocate nothing. The pointer below is
        // taken after this, because resizing can move the memory.
        if (std::size_t(room) > scratch_.size())
            scratch_.resize(std::size_t(room));
        auto* out = reinterpret_cast<uint8_t*>(scratch_.data());
        const int got = swr_convert(c_.resampler, &out, room, input, frames);
        check(got);
        if (got > 0 && av_audio_fifo_write(c_.fifo, reinterpret_cast<void**>(&out), got) < got)
            throw Failure{QStringLiteral("buffer")};
    }

    // Hands the fifo's full frames to the encoder; at the end also the short last one.
    void encodeBlocks(bool final)
    {
        const int size = c_.encoder->frame_size;
        while (av_audio_fifo_size(c_.fifo) >= size || (final && av_audio_fifo_size(c_.fifo) > 0)) {
            // The encoder may still hold the samples of the last block, so the block gets a buffer
            // of its own before it is refilled.
            check(av_frame_make_writable(c_.block));
            const int frames = std::min(size, av_audio_fifo_size(c_.fifo));
            c_.block->nb_samples = frames;
            if (av_audio_fifo_read(c_.fifo, reinterpret_cast<void**>(c_.block->data), frames) < frames)
                throw Failure{QStringLiteral("buffer")};
            // The number of the block's first sample: 0, 1024, 2048 and so on. Counting here
            // rather than copying input times keeps the output without gaps.
            c_.block->pts = nextPts_;
            nextPts_ += frames;
            check(avcodec_send_frame(c_.encoder, c_.block));
            writeEncoded();
        }
    }

    // Writes the packets the encoder has ready. It returns when the encoder wants more input or,
    // after the null frame, has nothing left.
    void writeEncoded()
    {
        while (true) {
            const int rc = avcodec_receive_packet(c_.encoder, c_.packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return;
            check(rc);
            c_.packet->stream_index = 0;
            // The muxer may have chosen another time base for its stream when the header was
            // written.
            av_packet_rescale_ts(c_.packet, c_.encoder->time_base, c_.muxer->streams[0]->time_base);
            check(av_write_frame(c_.muxer, c_.packet));
            // av_write_frame() leaves the packet with the caller, so it is released here before
            // its next use.
            av_packet_unref(c_.packet);
        }
    }

    Conversion c_;
    QString output_;
    const ConvertHooks& hooks_;
    // Index of the chosen audio stream, compared with each packet read. It is negative until
    // openInput() has found one.
    int stream_ = -1;
    double duration_ = 0; // seconds; 0 when the input does not tell
    double start_ = 0;
    qint64 bytes_ = 0;
    // Audio packets read, whether or not the decoder accepted them. Together with decodedFrames_
    // it shows an input of which nothing could be decoded.
    qint64 packets_ = 0;
    qint64 decodedFrames_ = 0;
    qint64 decodedSamples_ = 0; // per channel, at the input's rate
    bool durationReliable_ = false;
    // Samples handed to the encoder so far. It is both the timestamp of the next block and the
    // measure for the length limit.
    int64_t nextPts_ = 0;
    std::vector<float> scratch_;
};

// The cancel flag: written by the bridge's thread, read by the worker between packets.
std::mutex cancelLock;
// One flag for the whole process, not one for each conversion.
bool cancelRequested = false;

void setCancelled(bool value)
{
    const std::lock_guard<std::mutex> hold(cancelLock);
    cancelRequested = value;
}

bool isCancelled()
{
    const std::lock_guard<std::mutex> hold(cancelLock);
    return cancelRequested;
}

} // namespace

// The opener used when none is given. Null means the file could not be opened.
std::unique_ptr<InputSource> openInputFile(const QString& path)
{
    auto source = std::make_unique<FileSource>(path);
    if (!source->open())
        return nullptr;
    return source;
}

// The one place where exceptions become outcomes. The Converter is destroyed before this returns,
// so the output is closed by the time the caller removes it.
ConvertOutcome convert(InputSource& input, const QString& output, const ConvertHooks& hooks)
{
    try {
        Converter converter(input, output, hooks);
        return {converter.run(), {}};
    } catch (const Failure& failure) {
        return {ConvertResult::failed, failure.text};
    } catch (const TooLong&) {
        return {ConvertResult::tooLong, QStringLiteral("longer than %1 hours").arg(kMaxImportSeconds / 3600)};
    }
}

// Handles "convert" and "cancel". The opener is called on the worker, so a slow source does not
// hold up the bridge's thread, and it has to be callable from there.
void registerChannel(MessengerEnd& messenger, InputOpener opener)
{
    if (!opener)
        opener = &openInputFile;
    // One worker: conversions wait for each other. The pool lives with the bridge and, when the
    // bridge goes, waits for the running conversion, whose messages are then dropped.
    auto* worker = new QThreadPool(&messenger);
    worker->setMaxThreadCount(1);
    worker->setObjectName(QStringLiteral("audio_import"));
    // Looked at again when a progress call is delivered, as the messenger may be gone by then.
    const QPointer<MessengerEnd> end(&messenger);

    messenger.setMessageHandler(QString::fromLatin1(kName), [worker, end, opener](const MethodCall& call, Reply reply) {
        if (call.method == u"cancel") {
            // Only sets the flag and answers at once. The conversion that stops because of it
            // reports "cancelled" in its own reply.
            setCancelled(true);
            reply.success();
            return;
        }
        if (call.method != u"convert") {
            reply.notImplemented();
            return;
        }
        const std::optional<FileCallPaths> paths = fileCallPaths(call.arguments);
        if (!paths) {
            reply.error(QStringLiteral("import"), QStringLiteral("Percorsi mancanti"));
            return;
        }
        // Cleared before the job is queued and not inside it: otherwise a cancel handled right
        // after this call would be wiped out when the job starts.
        setCancelled(false);
        worker->start([worker, end, opener, reply, input = paths->input, output = paths->output]() mutable {
            // Progress calls and the reply are posted to the bridge's thread in this order, so
            // every call of this conversion arrives before its reply.
            int lastPercent = -1;
            ConvertHooks hooks;
            hooks.cancelled = &isCancelled;
            hooks.progress = [&](double fraction) {
                // Packets are far more frequent than whole percents. 0.251 and 0.259 are both 25,
                // so the second sends nothing. What is sent is the fraction itself.
                const int percent = int(fraction * 100);
                if (percent == lastPercent)
                    return;
                lastPercent = percent;
                QMetaObject::invokeMethod(
                    worker,
                    [end, fraction] {
                        if (end)
                            MethodChannel(*end, QString::fromLatin1(kName))
                                .invokeMethod(QStringLiteral("progress"), fraction, {});
                    },
                    Qt::QueuedConnection);
            };
            ConvertOutcome outcome;
            if (std::unique_ptr<InputSource> source = opener(input))
                outcome = convert(*source, output, hooks);
            else
                outcome = {ConvertResult::failed, QStringLiteral("the input cannot be opened")};
            // An unfinished file must not be taken for a result, so it is removed before the reply
            // is posted.
            if (outcome.result != ConvertResult::done)
                QFile::remove(output);
            QMetaObject::invokeMethod(
                worker,
                [reply = std::move(reply), outcome = std::move(outcome)] {
                    // The error code tells the app which case it has: "cancelled", "too_long", or
                    // "import" for other failures.
                    if (outcome.result == ConvertResult::done)
                        reply.success();
                    else if (outcome.result == ConvertResult::cancelled)
                        reply.error(QStringLiteral("cancelled"));
                    else if (outcome.result == ConvertResult::tooLong)
                        reply.error(QStringLiteral("too_long"), outcome.error);
                    else
                        reply.error(QStringLiteral("import"), outcome.error);
                },
                Qt::QueuedConnection);
        });
    });
}

} // namespace brivane::AudioImport
