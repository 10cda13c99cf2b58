/*
 * Turns microphone input into ADTS-framed AAC chunks. start() builds a Session with its encoder
 * and audio source, and keeps it only once the source runs. Each readyRead then pulls PCM through
 * readInput(), which tracks the peak, queues float samples and hands the whole frames among them
 * to the encoder. pause() and takePeakDbfs() call readInput() as well, so chunks can also come
 * from there. stop() takes the Session out of session_, flushes the encoder and posts the last
 * bytes and the end to the event loop. A null session_ means that a new recording may start.
 */
#include "host/audio_capture.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace brivane {

namespace {

// ADTS stores the rate as its position in this fixed list, so the order must not change. A rate
// that is not listed gets 8, the place of 16000.
int samplingIndex(int rate)
{
    static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
    for (int i = 0; i < 13; ++i)
        if (rates[i] == rate)
            return i;
    return 8;
}

// Writes the 7-byte header without a checksum. The length field counts the header too: a payload
// of 200 gives 207, split over three bytes as 0, 25 and 7. At 16 kHz mono the third byte is 0x40 |
// (8 << 2) = 0x60.
void appendAdtsHeader(QByteArray& out, int payload, int rate, int channels)
{
    const int length = payload + 7;
    const int profile = 1; // AAC-LC (object type 2) minus one
    const int index = samplingIndex(rate);
    out.append(char(0xFF));
    out.append(char(0xF1));
    out.append(char((profile << 6) | (index << 2) | ((channels >> 2) & 0x01)));
    out.append(char(((channels & 0x03) << 6) | ((length >> 11) & 0x03)));
    out.append(char((length >> 3) & 0xFF));
    out.append(char(((length & 0x07) << 5) | 0x1F));
    out.append(char(0xFC));
}

} // namespace

// Owns what one recording needs. The signal handlers hold a raw pointer to it, which stays good
// because they are tied to the source that it owns.
struct AudioCapture::Session {
    AudioRecorderConfig config;
    AudioRecorderCallbacks callbacks;
    std::unique_ptr<QAudioSource> source;
    QIODevice* device = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<float> samples; // waiting for a whole encoder frame
    int peak = 0;

    // The source is stopped first, before the codec objects go. The free functions accept null, so
    // a Session whose openEncoder() failed halfway is released here as well.
    ~Session()
    {
        if (source)
            source->stop();
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }

    // Returns an empty string on success. The frame is made after the codec is opened because only
    // then is frame_size known.
    QString openEncoder()
    {
        const AVCodec* aac = avcodec_find_encoder_by_name("aac");
        if (!aac)
            return QStringLiteral("the AAC encoder is missing");
        codec = avcodec_alloc_context3(aac);
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = config.sampleRate;
        av_channel_layout_default(&codec->ch_layout, config.channels);
        codec->bit_rate = config.bitRate;
        codec->profile = FF_PROFILE_AAC_LOW;
        if (avcodec_open2(codec, aac, nullptr) < 0)
            return QStringLiteral("the AAC encoder did not open");
        frame = av_frame_alloc();
        frame->nb_samples = codec->frame_size;
        frame->format = codec->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        frame->sample_rate = codec->sample_rate;
        if (av_frame_get_buffer(frame, 0) < 0)
            return QStringLiteral("no memory for the encoder");
        packet = av_packet_alloc();
        return {};
    }

    // One frame sent need not give one packet, since the encoder holds samples back at first. The
    // loop takes what is ready and stops at any other result. Each packet gets its own header.
    void drainPackets(QByteArray& out)
    {
        while (avcodec_receive_packet(codec, packet) == 0) {
            appendAdtsHeader(out, packet->size, config.sampleRate, config.channels);
            out.append(reinterpret_cast<const char*>(packet->data), packet->size);
            av_packet_unref(packet);
        }
    }

    // Encodes every whole frame of the waiting samples.
    QByteArray encodeWaiting()
    {
        QByteArray out;
        const size_t frameSize = size_t(codec->frame_size);
        // Counts the samples already taken, so the vector is shifted once at the end and not for
        // each frame. With 2500 waiting and a frame size of 1024, two frames go out and 452
        // samples stay.
        size_t used = 0;
        while (samples.size() - used >= frameSize) {
            // The encoder may still refer to the buffer of the last frame. This gives the frame
            // one of its own before it is overwritten.
            if (av_frame_make_writable(frame) < 0)
                break;
            for (int channel = 0; channel < config.channels; ++channel)
                std::memcpy(frame->data[channel], samples.data() + used, frameSize * sizeof(float));
            used += frameSize;
            if (avcodec_send_frame(codec, frame) == 0)
                drainPackets(out);
        }
        samples.erase(samples.begin(), samples.begin() + qsizetype(used));
        return out;
    }

    void readInput()
    {
        if (!device)
            return;
        const QByteArray pcm = device->readAll();
        const auto* values = reinterpret_cast<const qint16*>(pcm.constData());
        const qsizetype count = pcm.size() / qsizetype(sizeof(qint16));
        samples.reserve(samples.size() + size_t(count));
        for (qsizetype i = 0; i < count; ++i) {
            // Widened to int before abs, because -32768 has no positive counterpart in 16 bits.
            peak = std::max(peak, std::abs(int(values[i])));
            samples.push_back(float(values[i]) / 32768.0f);
        }
        const QByteArray encoded = encodeWaiting();
        if (!encoded.isEmpty() && callbacks.onChunk)
            callbacks.onChunk(encoded);
    }

    // Input is read while the device is still set, since readInput() does nothing without one. The
    // null frame then tells the encoder to give up what it holds, so no frame can be sent after
    // this.
    QByteArray finish()
    {
        readInput();
        source->stop();
        device = nullptr;
        QByteArray out = encodeWaiting();
        avcodec_send_frame(codec, nullptr);
        drainPackets(out);
        return out;
    }
};

AudioCapture::AudioCapture() = default;

AudioCapture::~AudioCapture() = default;

bool AudioCapture::hasInputDevice()
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

QString AudioCapture::start(const AudioRecorderConfig& config, AudioRecorderCallbacks callbacks)
{
    if (session_)
        return QStringLiteral("a recording is already being captured");
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull())
        return QStringLiteral("no input to record from");
    // Local until everything has started: an early return destroys it and leaves session_ null, so
    // start() can be tried again.
    auto session = std::make_unique<Session>();
    session->config = config;
    session->callbacks = std::move(callbacks);
    if (QString failure = session->openEncoder(); !failure.isEmpty())
        return failure;
    QAudioFormat format;
    format.setSampleRate(config.sampleRate);
    format.setChannelCount(config.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!input.isFormatSupported(format))
        return QStringLiteral("the input cannot record 16 kHz mono");
    session->source = std::make_unique<QAudioSource>(input, format);
    session->device = session->source->start();
    if (!session->device)
        return QStringLiteral("the input did not start");
    Session* raw = session.get();
    QObject::connect(session->device, &QIODevice::readyRead, session->source.get(), [raw] { raw->readInput(); });
    QObject::connect(session->source.get(), &QAudioSource::stateChanged, session->source.get(),
                     [this, raw](QAudio::State state) {
                         // A source that stops by itself with an error ends the recording through
                         // stop(), so the listener still gets its last chunk and onFinished.
                         if (state == QAudio::StoppedState && raw->source->error() != QAudio::NoError && raw->device)
                             stop();
                     });
    session_ = std::move(session);
    return {};
}

void AudioCapture::pause()
{
    if (session_) {
        // Takes what the device already has before it is suspended.
        session_->readInput();
        session_->source->suspend();
    }
}

void AudioCapture::resume()
{
    if (session_)
        session_->source->resume();
}

void AudioCapture::stop()
{
    if (!session_ || !session_->device)
        return;
    // session_ is emptied first, so a stop() called again from the source's state change returns
    // at once. The shared pointer then keeps the Session, and with it the source that may be
    // emitting, alive until the posted call has run.
    std::shared_ptr<Session> session(session_.release());
    const QByteArray last = session->finish();
    // After stop() has returned, like the chunks, never inside the caller.
    QTimer::singleShot(0, [session, last] {
        if (!last.isEmpty() && session->callbacks.onChunk)
            session->callbacks.onChunk(last);
        if (session->callbacks.onFinished)
            session->callbacks.onFinished();
    });
}

// Gives the loudest sample since the last call and starts over. A peak of 16384 is about -6 dBFS
// and 32768 is 0. Silence gives -160, as does having no recording, because the logarithm of 0 is
// not finite.
double AudioCapture::takePeakDbfs()
{
    if (!session_)
        return -160.0;
    session_->readInput();
    const int peak = std::exchange(session_->peak, 0);
    return peak == 0 ? -160.0 : 20.0 * std::log10(double(peak) / 32768.0);
}

} // namespace brivane
