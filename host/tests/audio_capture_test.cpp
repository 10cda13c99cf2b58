// Records through the real capture path: a PulseAudio of the test's own (its own socket, a pipe
// source fed with synthetic speech, a null sink), Qt's audio source, the AAC encoder and the
// recorder writing segment files and rows.

#include "app/core/tests/database_fixture.h"
#include "app/lectures/adts_frames.h"
#include "app/lectures/audio_input.h"
#include "app/lectures/recorder_service.h"
#include "host/media_module.h"
#include "host/tests/private_sound_server.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

using namespace brivane;
using namespace brivane::testing;

namespace {

// The pipe source gets bare samples without a header to read a rate from, so this has to be the
// rate of the speech file.
constexpr int kSpeechRate = 22050;

// A sound server that lives for one test; stopped by its process id.
class PrivateSoundServer {
public:
    bool start(const QString& folder)
    {
        folder_ = folder;
        const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
        if (server.isEmpty() || espeak.isEmpty())
            return false;
        if (QProcess::execute(espeak,
                              {QStringLiteral("-w"), folder + QStringLiteral("/speech.wav"),
                               QStringLiteral("Today we look at the structure of the cell, the membrane, "
                                              "the nucleus and the mitochondria, one after another.")}) != 0)
            return false;
        QFile wav(folder + QStringLiteral("/speech.wav"));
        if (!wav.open(QIODevice::ReadOnly))
            return false;
        // Drops the 44 bytes of a plain wave header; the pipe source would play them as samples.
        speech_ = wav.readAll().mid(44);

        if (!startSoundServer(process_, server, soundServerEnvironment(folder), socket(),
                              {QStringLiteral("-L"),
                               QStringLiteral("module-pipe-source source_name=brivane_speech file=%1 format=s16le "
                                              "rate=%2 channels=1")
                                   .arg(fifo())
                                   .arg(kSpeechRate)}))
            return false;
        if (!setSoundServerDefault(address(), QStringLiteral("set-default-source"), QStringLiteral("brivane_speech")))
            return false;
        // Opening a pipe for writing waits until someone has it open for reading, so the feeder
        // has a thread of its own and starts once the server, which reads the pipe, is up.
        feeder_ = std::thread([this] { feed(); });
        return true;
    }

    void stop()
    {
        // The server is ended before the join: a feeder held in a write to a full pipe gets an
        // error once the reading end is gone, and leaves its loop. The destructor comes here too,
        // after an explicit stop or a start that never made the thread, hence the check for
        // joinable.
        running_ = false;
        endByProcessId(process_);
        if (feeder_.joinable())
            feeder_.join();
    }

    ~PrivateSoundServer() { stop(); }

    QString address() const { return QStringLiteral("unix:") + socket(); }

private:
    QString socket() const { return folder_ + QStringLiteral("/native"); }
    QString fifo() const { return folder_ + QStringLiteral("/speech.fifo"); }

    // The speech again and again, about twice as fast as it plays, until the server goes.
    void feed()
    {
        const int fd = ::open(fifo().toLocal8Bit().constData(), O_WRONLY);
        if (fd < 0)
            return;
        const qsizetype step = kSpeechRate / 5 * 2; // 200 ms of samples
        qsizetype at = 0;
        while (running_) {
            // The last piece before the end is shorter, so that the next one begins at the first
            // sample again. A full step is 8820 bytes per 100 ms, while the source plays 4410 in
            // that time; once the pipe is full, the blocking write holds the feeder to the
            // server's pace.
            const qsizetype length = std::min(step, speech_.size() - at);
            if (::write(fd, speech_.constData() + at, size_t(length)) < 0)
                break;
            at = (at + length) % speech_.size();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::close(fd);
    }

    QString folder_;
    QProcess process_;
    QByteArray speech_;
    // Written by the test's thread and read by the feeder's.
    std::atomic<bool> running_{true};
    std::thread feeder_;
};

class AudioCaptureTest : public DatabaseTest { };

TEST_F(AudioCaptureTest, RecordsTenSecondsOfSpeechIntoASavedSegment)
{
    // The feeder may write once more after the server has ended; by default the signal for that
    // would end the whole test process instead of letting the write return an error.
    std::signal(SIGPIPE, SIG_IGN);
    PrivateSoundServer sound;
    if (!sound.start(folder.path()))
        GTEST_SKIP() << "pulseaudio or espeak-ng is not installed";
    // Set before the recorder is made, so that the sound library it brings in connects to this
    // server and not to the user's.
    qputenv("PULSE_SERVER", sound.address().toUtf8());

    // The recorder the host publishes, so the media module is loaded as in the program.
    auto capture = std::make_shared<LazyAudioRecorder>();
    // The device is not expected on the first question, so it is asked for again and again for up
    // to 15 seconds.
    ASSERT_TRUE(spinUntil([&] { return capture->hasInputDevice(); }, 15000));
    auto input = std::make_shared<MicrophoneAudioInput>(capture);
    auto repository = std::make_shared<RecordingsRepository>(db);
    auto files = std::make_shared<RecordingFileStore>([this] { return folder.path(); });
    double loudest = 0.0;
    auto engine = std::make_shared<RecorderEngine>(
        RecorderEngine::Parts{input, repository, files, std::make_shared<RecordingSessionHook>()},
        [&](const RecorderState& state) {
            // Levels during the pause are left out, so the loudest one comes from recorded speech.
            if (const RecorderActive* active = activeRecording(state); active && !active->paused)
                loudest = std::max(loudest, active->level);
        });
    // Reads through the active recording without a check, so it may be called only between a
    // successful start and the stop.
    const auto elapsed = [&] { return activeRecording(engine->state())->elapsed; };

    ASSERT_EQ(await(engine->start(std::nullopt, QStringLiteral("Cells"), QString())), RecorderStartResult::started);
    ASSERT_TRUE(spinUntil([&] { return elapsed() >= std::chrono::seconds(4); }, 60000));

    await(engine->pause());
    // The input must go on reporting levels during the pause (three are waited for) while the
    // recorder's own state shows zero.
    int levelsWhilePaused = 0;
    auto levels = input->levelStream().listen([&](const double&) { ++levelsWhilePaused; });
    ASSERT_TRUE(spinUntil([&] { return levelsWhilePaused >= 3; }));
    EXPECT_DOUBLE_EQ(activeRecording(engine->state())->level, 0.0);
    levels.cancel();

    await(engine->resume());
    ASSERT_TRUE(spinUntil([&] { return elapsed() >= std::chrono::seconds(10); }, 60000));
    const std::optional<QString> id = await(engine->stop());
    ASSERT_TRUE(id.has_value());
    // A recording of silence would have the right length too; only the level tells that the speech
    // arrived.
    EXPECT_GT(loudest, 0.3);

    QFile file(files->recordingFilePath(recordingSegmentPath(*id, 0)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray audio = file.readAll();
    // Seven bytes are the shortest ADTS header. The checks below find its twelve set sync bits and
    // the sampling index 8, which is 16000 Hz.
    ASSERT_GT(audio.size(), 7);
    EXPECT_EQ(quint8(audio[0]), 0xFF);
    EXPECT_EQ(quint8(audio[1]) & 0xF0, 0xF0);
    EXPECT_EQ((quint8(audio[2]) >> 2) & 0x0F, 8);
    AdtsFrameCounter counter;
    countAdtsFrames(counter, audio);
    // A frame holds 1024 samples, 64 ms at 16 kHz, so ten seconds take at least 157 frames (157 *
    // 64 = 10048). Both rows must give exactly the length counted in the file.
    EXPECT_GE(counter.frames * 64, 10000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recordings")).toText(), QStringLiteral("saved"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recordings")).toInteger(), counter.frames * 64);
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recording_segments")).toInteger(), counter.frames * 64);
    engine->dispose();
    sound.stop();
}

} // namespace
