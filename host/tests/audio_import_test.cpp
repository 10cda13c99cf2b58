/*
 * Converts generated wave files to AAC over the method channel and checks the frames, the progress
 * calls and the failures. The fixture plays both ends of one messenger: the host end runs the
 * import, the app end sends the requests and collects the progress calls that come back. Its file
 * opener can cut an input short, which a test sets up before it sends. The last test goes through
 * the process's messenger and the app's own converter.
 */
#include "app/lectures/adts_frames.h"
#include "app/lectures/import/audio_converter.h"
#include "host/audio_import.h"
#include "host/media_module.h"
#include "host/tests/wave_file.h"
#include "platform/channels/method_channel.h"
#include "platform/testing/test_support.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace brivane;
using brivane::testing::await;
using brivane::testing::spinUntil;
using brivane::testing::writeToneWave;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, for which the format below is 0 and 0.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sampling rate and channel count of the first ADTS header.
std::pair<int, int> adtsFormat(const QByteArray& bytes)
{
    // Seven bytes are the shortest ADTS header.
    if (bytes.size() < 7)
        return {0, 0};
    // In the order of the header's sampling index, so 8 is 16000 Hz; the four-bit field can also
    // hold 13 to 15, which have no entry and give 0.
    static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};
    const auto b = [&](int i) { return quint8(bytes[i]); };
    const int index = (b(2) >> 2) & 0x0F;
    // The channel field is split over two bytes: its high bit ends the third, its two low bits
    // begin the fourth. With 0x60 and 0x40 there, the index is 8 and the channel count 1.
    const int channels = ((b(2) & 0x01) << 2) | (b(3) >> 6);
    return {index < 13 ? rates[index] : 0, channels};
}

// A file whose reads fail (or end) once `limit` bytes were read.
class CutSource final : public AudioImport::InputSource {
public:
    CutSource(std::unique_ptr<AudioImport::InputSource> inner, qint64 limit, bool fail)
        : inner_(std::move(inner))
        , limit_(limit)
        , fail_(fail)
    {
    }
    int read(char* buffer, int size) override
    {
        // With a limit of 100 and the position at 90, a read of 64 is cut to 10 bytes, and the
        // next one fails or reports the end.
        if (position_ >= limit_)
            return fail_ ? -1 : 0;
        const int got = inner_->read(buffer, int(std::min<qint64>(size, limit_ - position_)));
        if (got > 0)
            position_ += got;
        return got;
    }
    bool seek(qint64 offset) override
    {
        // The limit is a place in the file, not a total of bytes read: after a seek back, the
        // bytes before it can be read again.
        position_ = offset;
        return inner_->seek(offset);
    }
    // The full size, so the cut shows only when the reads stop and not as a smaller file.
    qint64 size() const override { return inner_->size(); }

private:
    std::unique_ptr<AudioImport::InputSource> inner_;
    qint64 limit_;
    bool fail_;
    qint64 position_ = 0;
};

struct Answer {
    MethodResult result = MethodResult::notImplemented();
    std::vector<double> progress;
    // Set by a progress call that comes after the reply, and then kept.
    bool progressAfterReply = false;
};

class AudioImportChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `cut` is looked at when an input is opened, not when the channel is registered, so a
        // test may change it between two imports. A file that did not open is passed on as null.
        AudioImport::registerChannel(messenger.hostEnd(), [this](const QString& path) {
            std::unique_ptr<AudioImport::InputSource> file = AudioImport::openInputFile(path);
            if (!file || cut < 0)
                return file;
            return std::unique_ptr<AudioImport::InputSource>(
                std::make_unique<CutSource>(std::move(file), cut, cutFails));
        });
        MethodChannel(messenger.appEnd(), QStringLiteral("varnelode/audio_import"))
            .setSyncMethodCallHandler([this](const MethodCall& call) {
                if (call.method == u"progress" && answer) {
                    answer->progress.push_back(call.arguments.toDouble());
                    // The `|=` keeps an earlier late call from being wiped out by a later one.
                    answer->progressAfterReply |= replied;
                }
                return MethodResult::success();
            });
    }

    void send(const QVariant& arguments, const QString& method = QStringLiteral("convert"))
    {
        // A fresh answer for each request, so the progress of the one before is not counted again.
        answer.emplace();
        replied = false;
        messenger.appEnd().send(QStringLiteral("varnelode/audio_import"), {method, arguments},
                                [this](const MethodResult& r) {
                                    answer->result = r;
                                    replied = true;
                                });
    }

    Answer call(const QVariant& arguments, const QString& method = QStringLiteral("convert"))
    {
        send(arguments, method);
        EXPECT_TRUE(spinUntil([&] { return replied; }, 60000));
        // Progress calls still on their way after the reply are let in before the answer is
        // copied; without this, a late one would go unseen.
        drainEvents();
        return *answer;
    }

    static void drainEvents() { brivane::testing::drainEvents(); }

    QVariantMap paths(const QString& input, const QString& output)
    {
        return {{QStringLiteral("input"), input}, {QStringLiteral("output"), output}};
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    Messenger messenger;
    QTemporaryDir dir;
    std::optional<Answer> answer;
    bool replied = false;
    // Where an input is cut, in bytes; negative leaves it whole. `cutFails` chooses between a read
    // error and an early end of the file.
    qint64 cut = -1;
    bool cutFails = true;
};

TEST_F(AudioImportChannel, StereoWaveBecomesMonoSixteenKilohertzAdtsOfTheSameLength)
{
    ASSERT_TRUE(writeToneWave(path("in.wav"), 44100, 2, 3.0));
    const Answer a = call(paths(path("in.wav"), path("out.aac")));
    ASSERT_TRUE(a.result.isSuccess()) << a.result.error().message.toStdString();
    EXPECT_FALSE(a.result.value().isValid()) << "null on success";

    const QByteArray out = readAll(path("out.aac"));
    EXPECT_EQ(adtsFormat(out), (std::pair<int, int>{16000, 1}));
    AdtsFrameCounter counter;
    countAdtsFrames(counter, out);
    // Nothing may be left over after the last frame, neither part of a header nor part of a body.
    EXPECT_TRUE(counter.carry.isEmpty() && counter.pendingBytes == 0) << "whole frames only";
    // 3 s at 16 kHz is 46.875 frames of 1024 samples: 47, plus the encoder's priming frame.
    EXPECT_EQ(counter.frames, 48);
    // About 48 kbit/s: 18 kB for 3 s, give or take the tone's easy coding.
    EXPECT_GT(out.size(), 6000);
    EXPECT_LT(out.size(), 24000);

    ASSERT_FALSE(a.progress.empty());
    // Whole percentages from 0 to 100 make at most 101 calls.
    EXPECT_LE(a.progress.size(), 101u);
    EXPECT_EQ(a.progress.back(), 1.0);
    EXPECT_FALSE(a.progressAfterReply) << "every progress call comes before the reply";
    // Compared as whole percentages: 0.101 followed by 0.109 would be 10 twice and fail.
    for (size_t i = 1; i < a.progress.size(); ++i)
        EXPECT_GT(int(a.progress[i] * 100), int(a.progress[i - 1] * 100)) << "one call per whole percentage";
}

TEST_F(AudioImportChannel, FailuresAnswerImportAndLeaveNoOutput)
{
    QByteArray noise(64 * 1024, 0);
    // A fixed seed gives the same bytes in every run. They are filled in as four-byte words, so
    // the count is a quarter of the size.
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    {
        QFile file(path("noise.mp3"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(noise);
    }
    ASSERT_TRUE(writeToneWave(path("in.wav"), 22050, 1, 1.0));

    struct Case {
        const char* name;
        QVariant arguments;
        const char* message; // empty: any text
        const char* output;  // must not exist afterwards
    };
    // The first three are refused for their arguments, with a fixed message; the others fail in
    // the import itself, where the text may vary but must not be empty.
    const Case cases[] = {
        {"no output", QVariantMap{{QStringLiteral("input"), path("in.wav")}}, "Percorsi mancanti", nullptr},
        {"not text", QVariantMap{{QStringLiteral("input"), path("in.wav")}, {QStringLiteral("output"), 5}},
         "Percorsi mancanti", nullptr},
        {"not a map", QVariant(path("in.wav")), "Percorsi mancanti", nullptr},
        {"random bytes", paths(path("noise.mp3"), path("a.aac")), "", "a.aac"},
        {"missing input", paths(path("none.wav"), path("b.aac")), "", "b.aac"},
        {"output folder missing", paths(path("in.wav"), path("none/c.aac")), "", "none/c.aac"},
    };
    for (const Case& c : cases) {
        const Answer a = call(c.arguments);
        ASSERT_TRUE(a.result.isError()) << c.name;
        EXPECT_EQ(a.result.error().code, u"import") << c.name;
        if (*c.message)
            EXPECT_EQ(a.result.error().message, QString::fromUtf8(c.message)) << c.name;
        else
            EXPECT_FALSE(a.result.error().message.isEmpty()) << c.name;
        EXPECT_FALSE(a.result.error().details.isValid()) << c.name;
        if (c.output) {
            EXPECT_FALSE(QFile::exists(path(c.output))) << c.name;
        }
        // A fixed message marks the cases refused for their arguments, and those must not have
        // reported any progress.
        if (*c.message) {
            EXPECT_TRUE(a.progress.empty()) << c.name << ": refused before any work";
        }
    }
    EXPECT_TRUE(call(paths(path("in.wav"), path("d.aac")), QStringLiteral("decode")).result.isNotImplemented());
}

TEST_F(AudioImportChannel, AReadThatFailsOrEndsHalfwayFailsTheImport)
{
    ASSERT_TRUE(writeToneWave(path("in.wav"), 44100, 2, 4.0));
    // Half of a four-second file, so about two seconds are missing, well beyond what is let pass
    // further down.
    const qint64 half = QFile(path("in.wav")).size() / 2;
    cut = half;

    cutFails = true;
    const Answer failed = call(paths(path("in.wav"), path("failed.aac")));
    ASSERT_TRUE(failed.result.isError());
    EXPECT_EQ(failed.result.error().code, u"import");
    EXPECT_FALSE(QFile::exists(path("failed.aac"))) << "a damaged file must not import as a shorter lecture";

    // A file that holds half of what its header says is damaged too: importing the half would
    // say "imported" of a lecture missing its end.
    cutFails = false;
    // The same cut, now as an early end without a read error: only the length given in the header
    // can show that something is missing.
    const Answer ended = call(paths(path("in.wav"), path("ended.aac")));
    ASSERT_TRUE(ended.result.isError());
    EXPECT_EQ(ended.result.error().code, u"import");
    EXPECT_TRUE(ended.result.error().message.contains(QStringLiteral("damaged")))
        << ended.result.error().message.toStdString();
    EXPECT_FALSE(QFile::exists(path("ended.aac")));

    // Short of the header by less than a second (the last block's rounding) still imports.
    cut = QFile(path("in.wav")).size() - 44100 * 2 * 2 / 2;
    // 44100 frames of 4 bytes are 176400 bytes a second, so the cut took 88200 bytes, or half a
    // second. The reads still end there without an error.
    const Answer nearly = call(paths(path("in.wav"), path("nearly.aac")));
    ASSERT_TRUE(nearly.result.isSuccess()) << nearly.result.error().message.toStdString();
}

TEST_F(AudioImportChannel, AFileLongerThanAnImportMayBeIsRefusedBeforeItConverts)
{
    // 100 KB of samples at 1 Hz claim almost 14 hours; at 16 kHz that is hours of converting.
    const struct {
        const char* name;
        int rate;
        qint64 dataBytes;
    } cases[] = {
        {"1 Hz", 1, 100 * 1024},
        {"1 Hz, twice as long", 1, 200 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(path("long.wav"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(brivane::testing::waveHeader(c.rate, 1, c.dataBytes));
        // The second header claims 200 KB but only 100 KB follow. The answer must still be
        // "too_long" and not the one for a damaged file, so the claimed length has to be judged
        // before the missing data is noticed.
        file.write(QByteArray(qMin<qint64>(c.dataBytes, 100 * 1024), '\0'));
        file.close();
        const Answer a = call(paths(path("long.wav"), path("long.aac")));
        ASSERT_TRUE(a.result.isError());
        EXPECT_EQ(a.result.error().code, u"too_long");
        EXPECT_FALSE(QFile::exists(path("long.aac")));
        // One first call is let pass; more would mean that the conversion was under way.
        EXPECT_LE(a.progress.size(), 1u) << "refused before any work";
    }
}

TEST_F(AudioImportChannel, CancelEndsTheConversionWithoutOutputAndTheNextConvertRuns)
{
    // Twenty seconds in stereo give the conversion enough work to be still running when the cancel
    // comes.
    ASSERT_TRUE(writeToneWave(path("long.wav"), 48000, 2, 20.0));
    // Without a conversion, a cancel is answered at once and changes nothing for the next one.
    EXPECT_TRUE(call({}, QStringLiteral("cancel")).result.isSuccess());

    // The cancel arrives right after the convert was accepted: the first check between packets
    // sees it.
    send(paths(path("long.wav"), path("long.aac")));
    // Sent past the fixture's own send, which would throw away the answer the conversion is still
    // to fill.
    std::optional<MethodResult> cancelReply;
    messenger.appEnd().send(QStringLiteral("varnelode/audio_import"), {QStringLiteral("cancel"), {}},
                            [&](const MethodResult& r) { cancelReply = r; });
    // Both replies are waited for, in whichever order they come.
    ASSERT_TRUE(spinUntil([&] { return replied && cancelReply; }, 60000));
    EXPECT_TRUE(cancelReply->isSuccess());
    ASSERT_TRUE(answer->result.isError());
    EXPECT_EQ(answer->result.error().code, u"cancelled");
    // A cancel is the user's own wish, so there is no text to show.
    EXPECT_TRUE(answer->result.error().message.isEmpty());
    EXPECT_FALSE(QFile::exists(path("long.aac")));

    // A new convert clears the flag.
    ASSERT_TRUE(writeToneWave(path("short.wav"), 8000, 1, 0.5));
    EXPECT_TRUE(call(paths(path("short.wav"), path("short.aac"))).result.isSuccess());
    EXPECT_TRUE(QFile::exists(path("short.aac")));
}

// The app's converter over the process's bridge, answered by the module the host's stand-in
// loads on the first call.
TEST(ChannelAudioConverterOverTheHost, ConvertsThroughTheMediaModule)
{
    // The converter takes no messenger, so the channel has to be on the one the process shares.
    registerMediaChannel(Messenger::instance().hostEnd(), QString::fromLatin1(AudioImport::kName));
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.wav"));
    const QString output = dir.filePath(QStringLiteral("import-x.aac"));
    ASSERT_TRUE(writeToneWave(input, 16000, 1, 2.0));
    ChannelAudioConverter converter;
    std::vector<double> progress;
    await(converter.convert(input, output, [&](double p) { progress.push_back(p); }), 60000);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_EQ(adtsFormat(readAll(output)), (std::pair<int, int>{16000, 1}));

    try {
        // The empty progress function is part of the test: a caller may leave it out. The output
        // is the path the first conversion wrote.
        await(converter.convert(dir.filePath(QStringLiteral("none.wav")), output, {}), 60000);
        ADD_FAILURE() << "converted a missing file";
    } catch (const AudioImportFailed& failure) {
        EXPECT_EQ(failure.code(), u"import");
    }
    // The first conversion left a file at this path, so the failed one must not leave even that
    // older file behind.
    EXPECT_FALSE(QFile::exists(output));
}

} // namespace
