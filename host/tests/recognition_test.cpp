/*
 * Tests speech recognition on three levels. The sherpa library is loaded from the test program's
 * folder and its voice detector is run in this process on synthesized speech. The recognizer is
 * run through its helper process, with jobs, model files or helpers that are bad on purpose, to
 * see which kind of error reaches the caller. An inert recognizer is checked last. Failure is the
 * main subject: a job refused with a reason must stay distinct from a helper that died.
 */
#include "app/lectures/on_device_recognizer.h"
#include "host/audio_decoder.h"
#include "host/recognizer/recognition_job.h"
#include "host/recognizer/sherpa_runtime.h"
#include "platform/speech/speech_samples.h"
#include "platform/testing/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace brivane;
using brivane::testing::await;

namespace {

// Loads once for the whole test program, and the static keeps the returned reference valid. A
// failed load is remembered too, so each test that needs the library fails with the loader's own
// message.
const sherpa::Api& sherpaApi()
{
    static const sherpa::LoadedApi loaded = sherpa::loadApi(QCoreApplication::applicationDirPath());
    if (!loaded.api)
        throw std::runtime_error(loaded.error.toStdString());
    return *loaded.api;
}

// The voice-activity model as the app ships it.
QString writeVadModel(const QTemporaryDir& dir)
{
    // The detector is given a file path, so the model is copied out of the Qt resources into a
    // real file.
    QFile asset(QStringLiteral(":/assets/models/silero_vad.onnx"));
    EXPECT_TRUE(asset.open(QIODevice::ReadOnly));
    const QString path = dir.filePath(QStringLiteral("silero_vad.onnx"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(asset.readAll());
    return path;
}

// A spoken sentence at 16 kHz: espeak-ng's wave, through the host's decoder and the resampler.
std::vector<float> spokenSentence(const QTemporaryDir& dir)
{
    const QString wave = dir.filePath(QStringLiteral("speech.wav"));
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("it"), QStringLiteral("-w"), wave,
                  QStringLiteral("Buongiorno a tutti oggi parliamo della rivoluzione francese")});
    EXPECT_TRUE(espeak.waitForFinished(60000));
    EXPECT_EQ(espeak.exitCode(), 0);
    const QString pcm = dir.filePath(QStringLiteral("speech.pcm"));
    const AudioDecoder::DecodeOutcome decoded = AudioDecoder::decodeToPcm(wave, pcm);
    EXPECT_TRUE(decoded.sampleRate.has_value()) << decoded.error.toStdString();
    // The decoder reports the rate of the speech it wrote, and the resampler needs it to reach 16
    // kHz. The fallback of 16000 only lets the function finish after the expectation above has
    // failed.
    return resampleTo16k(readWavPcm16(pcm), decoded.sampleRate.value_or(16000));
}

TEST(SherpaRuntime, LoadsTheSupportedVersionOnly)
{
    EXPECT_STREQ(sherpaApi().GetVersionStr(), sherpa::kSupportedVersion);
    // A folder without the library must give an error text in the result, not an exception.
    QTemporaryDir empty;
    const sherpa::LoadedApi missing = sherpa::loadApi(empty.path());
    EXPECT_FALSE(missing.api.has_value());
    EXPECT_FALSE(missing.error.isEmpty());
}

// The detector reads its configuration by offset: regions at the right place prove the layout.
TEST(VoiceActivityDetector, FindsSpeechAfterOneSecondOfSilence)
{
    QTemporaryDir dir;
    const QString vad = writeVadModel(dir);
    const std::vector<float> sentence = spokenSentence(dir);
    // More than 16000 samples is more than one second, without which the check on the region's
    // length below could not hold.
    ASSERT_GT(sentence.size(), 16000u);

    // At 16 kHz, 16000 zeros are exactly one second, so the speech should start near 1000 ms; the
    // check allows 100 ms either way.
    std::vector<float> samples(16000, 0.0f);
    samples.insert(samples.end(), sentence.begin(), sentence.end());
    samples.insert(samples.end(), 16000, 0.0f);
    const auto regions = recognition::detectSpeechRegions(sherpaApi(), vad, samples);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_NEAR(double(regions[0].startMs), 1000.0, 100.0);
    EXPECT_GT(regions[0].endMs, regions[0].startMs + 1000);

    EXPECT_TRUE(recognition::detectSpeechRegions(sherpaApi(), vad, std::vector<float>(5 * 16000, 0.0f)).empty());
}

class RecognizerHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        vad = writeVadModel(dir);
        pcm = dir.filePath(QStringLiteral("silence.pcm"));
        QFile file(pcm);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // With two bytes a sample this is 48000 samples, one second of silence at the 48000 Hz the
        // tests pass along.
        file.write(QByteArray(2 * 48000, '\0'));
    }

    // Model files of the right names with bytes that are no model.
    SpeechModelPaths corruptModel()
    {
        SpeechModelPaths paths;
        paths.kind = SpeechModelKind::transducer;
        // Pairs each path field with its file name, so one loop both writes the file and fills in
        // the field.
        for (auto [field, name] : {std::pair{&paths.encoder, "encoder.onnx"}, std::pair{&paths.decoder, "decoder.onnx"},
                                   std::pair{&paths.joiner, "joiner.onnx"}, std::pair{&paths.tokens, "tokens.txt"}}) {
            *field = dir.filePath(QString::fromLatin1(name));
            QFile file(*field);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, '\x5a'));
        }
        // The detector's model stays the real one, so only the recognizer's own files are bad.
        paths.vad = vad;
        return paths;
    }

    QTemporaryDir dir;
    QString vad;
    QString pcm;
};

TEST_F(RecognizerHelper, RefusesAMalformedJobOnItsOutput)
{
    QProcess helper;
    helper.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("brivane-recognizer")));
    ASSERT_TRUE(helper.waitForStarted());
    helper.write("{\"pcm\": 3}");
    // Closing the channel gives the helper the end of its input, which marks the job as complete.
    helper.closeWriteChannel();
    ASSERT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitCode(), 2);
    // With exceptions turned off, output that is not JSON gives a discarded value, which the next
    // check rejects as no object.
    const auto answer = nlohmann::json::parse(helper.readAllStandardOutput().toStdString(), nullptr, false);
    ASSERT_TRUE(answer.is_object());
    EXPECT_TRUE(answer.contains("error"));
}

TEST_F(RecognizerHelper, MissingModelFilesFailTheSegment)
{
    SpeechModelPaths paths = corruptModel();
    // The path stays in the job while its file is gone, so the error must come from a check of the
    // files and name the joiner.
    QFile::remove(paths.joiner);
    OnDeviceRecognizer recognizer;
    try {
        await(recognizer.transcribe(pcm, QStringLiteral("it"), paths, 48000), 120000);
        ADD_FAILURE() << "recognized without a joiner";
    } catch (const RecognizerInterruptedError& e) {
        ADD_FAILURE() << "a refused job counted as an interruption: " << e.what();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("joiner missing"), std::string::npos) << e.what();
    }
}

// sherpa-onnx ends its process on a model file it cannot read: the helper's, never the caller's.
TEST_F(RecognizerHelper, ACorruptModelFailsWithoutEndingTheCaller)
{
    OnDeviceRecognizer recognizer;
    // Any exception will do here; the point is that this process is still running to receive it.
    EXPECT_ANY_THROW(await(recognizer.transcribe(pcm, QStringLiteral("it"), corruptModel(), 48000), 120000));
}

TEST_F(RecognizerHelper, AHelperThatDiesIsAnInterruption)
{
    // A stand-in that ends by a signal, as the library's abort does.
    const QString script = dir.filePath(QStringLiteral("dies.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script first reads all its input, so the job can be written in full, and then ends its
    // own shell with SIGABRT.
    file.write("#!/bin/sh\ncat >/dev/null\nkill -ABRT $$\n");
    // Closed before it is run, since Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    OnDeviceRecognizer recognizer(script);
    EXPECT_THROW(await(recognizer.transcribe(pcm, QStringLiteral("it"), corruptModel(), 48000)),
                 RecognizerInterruptedError);

    // One that exits with neither pieces nor a reason.
    QFile quiet(dir.filePath(QStringLiteral("quiet.sh")));
    ASSERT_TRUE(quiet.open(QIODevice::WriteOnly));
    // An exit code of 1 with no output gives no reason either, so it must count as an interruption
    // just like the signal.
    quiet.write("#!/bin/sh\ncat >/dev/null\nexit 1\n");
    quiet.close();
    quiet.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    OnDeviceRecognizer quietRecognizer(quiet.fileName());
    EXPECT_THROW(await(quietRecognizer.transcribe(pcm, QStringLiteral("it"), corruptModel(), 48000)),
                 RecognizerInterruptedError);
}

// The arguments can be empty because the answer does not depend on them. The number in the text
// grows with each call on the same object: "Frase 1" from second 1 to 3, then "Frase 2".
TEST(InertSpeechRecognizer, CountsItsPhrases)
{
    InertSpeechRecognizer recognizer;
    using namespace std::chrono;
    EXPECT_EQ(await(recognizer.transcribe({}, {}, {}, 16000)),
              (std::vector<TranscriptSegment>{{seconds(1), seconds(3), QStringLiteral("Frase 1")}}));
    EXPECT_EQ(await(recognizer.transcribe({}, {}, {}, 16000)).front().text, QStringLiteral("Frase 2"));
}

} // namespace
