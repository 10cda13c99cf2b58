// Plays a recording through the real path: the player the host publishes loads the media module,
// which decodes the segment files and writes them to a PulseAudio of the test's own, on a null
// sink that consumes the sound at the pace of a sound card.

#include "app/lectures/adts_frames.h"
#include "app/lectures/player/lecture_player.h"
#include "host/media_module.h"
#include "host/tests/private_sound_server.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

using namespace brivane;
using namespace brivane::testing;
using std::chrono::microseconds;

namespace {

// The encoder is set to this rate, and spokenSamples() does no resampling to it: speech at another
// rate would still encode, but play at the wrong pitch and pace.
constexpr int kRate = 22050;
// 64 encoder frames of samples: with the encoder's own first frame, 65 frames of 1024, 3.02 s.
constexpr int kSegmentSamples = 64 * 1024;

// A sound server with only a null sink, for one test; stopped by its process id.
class NullSinkServer {
public:
    // Stops at the first step that fails and answers false. Processes already launched stay in the
    // members, so the destructor ends them in that case too.
    bool start(const QString& folder)
    {
        // Set before anything else, because address() is built from it and is used further down.
        socket_ = folder + QStringLiteral("/native");
        const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (server.isEmpty())
            return false;
        QProcessEnvironment env = soundServerEnvironment(folder);
        if (!startSoundServer(process_, server, env, socket_))
            return false;
        if (!setSoundServerDefault(address(), QStringLiteral("set-default-sink"), QStringLiteral("brivane_null")))
            return false;
        // Left alone, a null sink renders in blocks of up to two seconds and a new stream waits
        // for the next one; a stream of silence asking for a short latency keeps it at the pace
        // of a sound card.
        env.insert(QStringLiteral("PULSE_SERVER"), address());
        // The environment now carries PULSE_SERVER, so pacat connects to this server and not to
        // one it would find by itself.
        pacer_.setProcessEnvironment(env);
        // An endless source of zero bytes, which are silence as samples, so the stream does not
        // run out before the destructor ends it.
        pacer_.setStandardInputFile(QStringLiteral("/dev/zero"));
        pacer_.start(QStringLiteral("pacat"),
                     {QStringLiteral("--playback"), QStringLiteral("--latency-msec=10"), QStringLiteral("--raw")});
        // True once the process is running; it does not tell that the stream is already connected.
        return pacer_.waitForStarted();
    }

    // The client goes first, then the server it plays to.
    ~NullSinkServer()
    {
        endByProcessId(pacer_);
        endByProcessId(process_);
    }

    QString address() const { return QStringLiteral("unix:") + socket_; }

private:
    QString socket_;
    QProcess process_;
    QProcess pacer_;
};

// Speech from espeak-ng, 22.05 kHz mono samples.
std::vector<float> spokenSamples(const QString& folder)
{
    // An empty result stands for every failure here: no program, an exit code other than 0, or a
    // file that can't be opened.
    const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    const QString wavPath = folder + QStringLiteral("/speech.wav");
    if (espeak.isEmpty() ||
        QProcess::execute(espeak,
                          {QStringLiteral("-w"), wavPath,
                           QStringLiteral("The cell has a membrane, a nucleus and many mitochondria. "
                                          "Each of them has a task of its own, and we look at them "
                                          "one after another today.")}) != 0)
        return {};
    QFile wav(wavPath);
    if (!wav.open(QIODevice::ReadOnly))
        return {};
    // Skips the 44 bytes of a plain PCM WAV header without parsing it; what follows is taken as
    // 16-bit samples, two bytes each.
    const QByteArray pcm = wav.readAll().mid(44);
    std::vector<float> samples(size_t(pcm.size() / 2));
    // Scales to the range the float encoder takes: -32768 becomes -1.0 and 32767 becomes just
    // under 1.0.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(reinterpret_cast<const qint16*>(pcm.constData())[i]) / 32768.0f;
    return samples;
}

// `samples` as AAC-LC in ADTS frames, as the recorder writes segments.
bool encodeAdts(const std::vector<float>& samples, const QString& path)
{
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "adts", QFile::encodeName(path).constData()) < 0)
        return false;
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    AVCodecContext* codec = avcodec_alloc_context3(aac);
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = kRate;
    av_channel_layout_default(&codec->ch_layout, 1);
    codec->bit_rate = 48000;
    // One tick per sample, so a frame's pts is simply the index of its first sample.
    codec->time_base = AVRational{1, kRate};
    // From here a failure only clears ok: the encoding is skipped, but the frees at the end still
    // run.
    bool ok = avcodec_open2(codec, aac, nullptr) >= 0;
    AVStream* stream = ok ? avformat_new_stream(output, nullptr) : nullptr;
    ok = stream && avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
    // The header is written last, since it needs both the stream's parameters and an open file.
    ok = ok && avio_open(&output->pb, QFile::encodeName(path).constData(), AVIO_FLAG_WRITE) >= 0 &&
        avformat_write_header(output, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Takes every packet the encoder has ready, which may be none after a given frame. The write
    // takes over the packet's data and leaves it blank, so the same packet serves again.
    const auto drain = [&] {
        while (avcodec_receive_packet(codec, packet) == 0) {
            packet->stream_index = stream->index;
            av_interleaved_write_frame(output, packet);
        }
    };
    for (size_t at = 0; ok && at < samples.size(); at += size_t(codec->frame_size)) {
        // Set anew in each round because av_frame_unref() below resets these fields, and
        // av_frame_get_buffer() needs the sample count, format and layout to size the buffer.
        frame->nb_samples = codec->frame_size;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = kRate;
        av_channel_layout_default(&frame->ch_layout, 1);
        frame->pts = qint64(at);
        av_frame_get_buffer(frame, 0);
        auto* data = reinterpret_cast<float*>(frame->data[0]);
        // Samples past the end are filled with silence, as the encoder gets whole frames. A
        // segment of 65536 samples divides into 64 frames of 1024 and needs no filling.
        for (int i = 0; i < codec->frame_size; ++i)
            data[i] = at + size_t(i) < samples.size() ? samples[at + size_t(i)] : 0.0f;
        ok = avcodec_send_frame(codec, frame) >= 0;
        av_frame_unref(frame);
        drain();
    }
    if (ok) {
        // A null frame tells the encoder that the input is over, so it hands out what it still
        // holds back. Without this the end of the sound would be lost; the trailer must follow the
        // last packet.
        avcodec_send_frame(codec, nullptr);
        drain();
        av_write_trailer(output);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    // Freeing the format context does not close the file, so it is closed first.
    if (output && output->pb)
        avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

// Measures the frames really in the file instead of trusting kSegmentSamples: 64 frames would be
// 2.97 s, while the encoder's extra one makes it 3.02 s. A file that can't be opened counts as
// zero.
microseconds countedDuration(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return microseconds(0);
    AdtsFrameCounter counter;
    countAdtsFrames(counter, file.readAll());
    return aacFramesDuration(counter.frames, counter.sampleRate);
}

// The real time from just before play() until playing stopped, and the positions in the order they
// were reported.
struct PlayedRun {
    qint64 wallMs = 0;
    std::vector<microseconds> positions;
};

// One sound server for the suite: Qt's audio layer stays connected to the first server it met.
class AudioPlaybackTest : public ::testing::Test {
protected:
    // What is missing on the machine is noted in skip instead of failing here; SetUp() then skips
    // each test with that reason.
    static void SetUpTestSuite()
    {
        // By default, writing to a pipe or socket whose other end has closed would kill the whole
        // test process; ignored, the write returns an error instead.
        std::signal(SIGPIPE, SIG_IGN);
        shared = new Shared;
        if (!shared->folder.isValid() || !shared->sound.start(shared->folder.path())) {
            shared->skip = "pulseaudio is not installed";
            return;
        }
        // Must come before the first player is made, or the audio layer could connect elsewhere
        // and stay there.
        qputenv("PULSE_SERVER", shared->sound.address().toUtf8());
        const std::vector<float> speech = spokenSamples(shared->folder.path());
        if (speech.empty()) {
            shared->skip = "espeak-ng is not installed";
            return;
        }
        for (int i = 0; i < 3; ++i) {
            std::vector<float> part(kSegmentSamples, 0.0f);
            // Segment i goes on where the one before stopped, and the speech starts over when it
            // runs out. With 100000 samples of speech, segment 1 starts at 65536 and wraps after
            // 34464 samples.
            for (size_t s = 0; s < part.size(); ++s)
                part[s] = speech[(size_t(i) * part.size() + s) % speech.size()];
            // Gives 000.aac, 001.aac and 002.aac.
            const QString path = shared->folder.filePath(QStringLiteral("%1.aac").arg(i, 3, 10, QChar(u'0')));
            if (!encodeAdts(part, path)) {
                shared->skip = "the AAC encoder is missing";
                return;
            }
            shared->segments.push_back({countedDuration(path), path});
            shared->total += shared->segments.back().duration;
        }
    }

    static void TearDownTestSuite()
    {
        delete shared;
        shared = nullptr;
    }

    // Each test works on its own copies, so changing them does not reach the next test. When
    // skipping, the macro returns before the copies are made and the test body does not run.
    void SetUp() override
    {
        if (!shared->skip.empty())
            GTEST_SKIP() << shared->skip;
        segments = shared->segments;
        total = shared->total;
    }

    // The order of members matters: they are destroyed in reverse, so the server and its pacer end
    // before the folder holding the socket and the segments is removed.
    struct Shared {
        QTemporaryDir folder;
        NullSinkServer sound;
        std::vector<PlayerSegment> segments;
        microseconds total{0};
        std::string skip;
    };
    static inline Shared* shared = nullptr;

    QString filePath(const QString& name) const { return shared->folder.filePath(name); }

    // Plays from where the player is to the end, noting every position and the time it took.
    PlayedRun playThrough(LecturePlayer& player)
    {
        PlayedRun run;
        // A false that arrives before the first true is not the end, only the state before
        // playing. Hence ended needs started.
        bool started = false;
        bool ended = false;
        // Both listeners are attached before play(), so the earliest events are noted too.
        auto positions = player.positionStream().listen([&](const microseconds& at) { run.positions.push_back(at); });
        auto playing = player.playingStream().listen([&](const bool& now) {
            started = started || now;
            ended = started && !now;
        });
        QElapsedTimer clock;
        clock.start();
        // The clock is already running, so the time to start up counts in wallMs. The end is taken
        // from the playing stream, with 60 s as the limit.
        await(player.play());
        EXPECT_TRUE(spinUntil([&] { return ended; }, 60000));
        run.wallMs = clock.elapsed();
        return run;
    }

    std::vector<PlayerSegment> segments;
    microseconds total{0};
};

// Each position is not below the previous one, and some lie in every segment.
void expectRisingAcrossSegments(const PlayedRun& run, const std::vector<PlayerSegment>& segments)
{
    ASSERT_FALSE(run.positions.empty());
    for (size_t i = 1; i < run.positions.size(); ++i)
        EXPECT_GE(run.positions[i], run.positions[i - 1]) << "at event " << i;
    microseconds start{0};
    for (const PlayerSegment& segment : segments) {
        const microseconds end = start + segment.duration;
        // The bounds are strict: a position exactly on a border, such as 3.02 s, counts for
        // neither neighbour.
        EXPECT_TRUE(std::any_of(run.positions.begin(), run.positions.end(),
                                [&](microseconds at) { return at > start && at < end; }))
            << "no position inside the segment from " << start.count();
        start = end;
    }
}

TEST_F(AudioPlaybackTest, PlaysThreeSegmentsAsOneTimelineAtEachSpeedAndAgainAfterTheEnd)
{
    // Three segments of 3.02 s make 9.06 s, on which the expected times below rest.
    ASSERT_NEAR(double(total.count()) / 1e6, 9.0, 0.1);
    AudioLecturePlayer player(LazyAudioPlayerPlugin().newPlayer());
    await(player.loadRecordingSegments(segments));

    const PlayedRun normal = playThrough(player);
    EXPECT_NEAR(double(normal.wallMs) / 1000.0, double(total.count()) / 1e6, 0.3);
    expectRisingAcrossSegments(normal, segments);
    EXPECT_NEAR(double(normal.positions.back().count()) / 1e6, double(total.count()) / 1e6, 0.15);

    // Play once the end was heard starts from the beginning.
    await(player.setSpeed(2.0));
    const PlayedRun fast = playThrough(player);
    ASSERT_FALSE(fast.positions.empty());
    EXPECT_LT(fast.positions.front(), microseconds(500000));
    // Dividing by 2e6 turns microseconds into seconds and halves them for the speed: about 4.53 s.
    // Positions still count recording time, so the same check across segments holds.
    EXPECT_NEAR(double(fast.wallMs) / 1000.0, double(total.count()) / 2e6, 0.3);
    expectRisingAcrossSegments(fast, segments);

    await(player.dispose());
}

TEST_F(AudioPlaybackTest, SeeksIntoTheSegmentThatHoldsTheTarget)
{
    AudioLecturePlayer player(LazyAudioPlayerPlugin().newPlayer());
    await(player.loadRecordingSegments(segments));
    std::vector<microseconds> positions;
    auto listening = player.positionStream().listen([&](const microseconds& at) { positions.push_back(at); });
    // One second into the third segment: 3.02 + 3.02 + 1 = 7.04 s, which leaves about 2.02 s to
    // play.
    const microseconds target = segments[0].duration + segments[1].duration + microseconds(1000000);
    await(player.seek(target));
    // The seek itself must report a position, though nothing is playing yet, and the last one must
    // be the exact target.
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), target);
    // Playing on from there ends after the rest of the last segment only.
    const PlayedRun rest = playThrough(player);
    EXPECT_NEAR(double(rest.wallMs) / 1000.0, double((total - target).count()) / 1e6, 0.3);
    EXPECT_GE(rest.positions.front(), target);
    await(player.dispose());
}

TEST_F(AudioPlaybackTest, RefusesAFileWithoutAudio)
{
    QFile broken(filePath(QStringLiteral("broken.aac")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not audio at all");
    broken.close();
    AudioLecturePlayer player(LazyAudioPlayerPlugin().newPlayer());
    std::vector<PlayerSegment> withBroken = segments;
    // The broken file comes after three good ones, so loading has to look at the whole list and
    // can't leave the fault to be met during playback.
    withBroken.push_back({microseconds(1000000), broken.fileName()});
    EXPECT_THROW(await(player.loadRecordingSegments(withBroken)), std::runtime_error);
    await(player.dispose());
}

} // namespace
