#pragma once

// A transcription queue over a fresh database with a fake microphone, a model store that has a
// model or not, a decoder that writes silence and a recognizer that can fail or be held.

#include "app/lectures/tests/recorder_fixture.h"
#include "app/lectures/transcription_queue.h"

#include "app/core/temporary_directory.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"

#include <QAction>
#include <QCoro/QCoroSignal>

#include <QDir>
#include <QFile>

namespace brivane::testing {

using namespace std::chrono;

// The inert store with a model on disk or not, and a download that succeeds or fails.
class TestModelStore final : public InertSpeechModelStore {
public:
    std::optional<SpeechModelSpec> findPresentModel() const override
    {
        return present ? std::optional<SpeechModelSpec>(activeModel()) : std::nullopt;
    }
    SpeechModelPaths modelPaths() const override { return paths ? *paths : InertSpeechModelStore::modelPaths(); }
    QCoro::Task<> downloadActiveModel(std::function<void(double)> progress) override
    {
        ++downloads;
        if (hold) {
            auto waiting = qCoro(release.get(), &QAction::triggered);
            co_await std::move(waiting);
        }
        if (!downloadSucceeds)
            throw SpeechModelDownloadError(QStringLiteral("no hub"));
        progress(1.0);
        present = true;
        co_return;
    }

    bool hasAnyModel() const override
    {
        if (checkFails)
            throw std::runtime_error("cannot read the model folder");
        return InertSpeechModelStore::hasAnyModel();
    }

    bool present = true;
    bool checkFails = false;
    bool hold = false; // until release is triggered
    std::unique_ptr<QAction> release = std::make_unique<QAction>();
    bool downloadSucceeds = true;
    int downloads = 0;
    std::optional<SpeechModelPaths> paths;
};

// Writes a second of silence at 16 kHz where it is asked to, and counts its calls.
struct CountingDecoder {
    QStringList inputs;
    QStringList outputs;
    QList<QByteArray> read; // each input's bytes when it was decoded
    bool fails = false;
    PcmDecoder decoder()
    {
        return [this](QString input, QString output) -> QCoro::Task<int> {
            inputs << input;
            outputs << output;
            QFile source(input);
            read << (source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray());
            if (fails)
                throw std::runtime_error("no audio stream in the input");
            QFile file(output);
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(2 * 16000, '\0'));
            co_return 16000;
        };
    }
};

// Fails the way a dying helper does, or answers like the inert one; counts the segments.
class ScriptedRecognizer final : public SpeechRecognizer {
public:
    QCoro::Task<std::vector<TranscriptSegment>> transcribe(QString pcm, QString language, SpeechModelPaths,
                                                           int) override
    {
        pcmSeen << pcm;
        languages << language;
        if (dies)
            throw RecognizerInterruptedError("the recognizer ended without an answer (exit code 134)");
        if (hold) {
            auto waiting = qCoro(release.get(), &QAction::triggered);
            co_await std::move(waiting);
        }
        co_return std::vector<TranscriptSegment>{{seconds(2), seconds(4), QStringLiteral("Parole")}};
    }
    bool dies = false;
    bool hold = false;
    // Triggered: the held recognition answers. (An awaited destroyed signal never resumes: the
    // sender is gone before the awaiter hears it.)
    std::unique_ptr<QAction> release = std::make_unique<QAction>();
    QStringList pcmSeen;
    QStringList languages;
};

class LabelRecorder final : public ErrorReporter {
public:
    void reportError(std::exception_ptr error, const QString&, const std::optional<QString>& label) const override
    {
        labels->push_back(label.value_or(QStringLiteral("error")));
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            messages->push_back(QString::fromUtf8(e.what()));
        }
    }
    std::shared_ptr<QStringList> labels = std::make_shared<QStringList>();
    std::shared_ptr<QStringList> messages = std::make_shared<QStringList>();
};

class TranscriptionQueueTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        repository = std::make_shared<RecordingsRepository>(db);
        backend = std::make_shared<JsonFilePreferences>(folder.path() + QStringLiteral("/preferences.json"));
        preferences = std::make_shared<PreferenceStore>(backend);
    }
    void TearDown() override
    {
        queue.reset();
        kept.close();
        scope.reset();
        DatabaseTest::TearDown();
    }

    void start(std::shared_ptr<SpeechRecognizer> recognizer = std::make_shared<InertSpeechRecognizer>())
    {
        const QString base = folder.path();
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            audioInputProvider.overrideWithValue(std::shared_ptr<AudioInput>(input)),
            recordingFileStoreProvider.overrideWithValue(std::make_shared<RecordingFileStore>([base] { return base; })),
            preferenceStoreProvider.overrideWithValue(preferences),
            temporaryDirectoryProvider.overrideWithValue(
                TemporaryDirectory([base] { return base + QStringLiteral("/tmp"); })),
            speechModelStoreProvider.overrideWithValue(std::shared_ptr<SpeechModelStore>(store)),
            onDeviceRecognizerProvider.overrideWithValue(std::move(recognizer)),
            pcmDecoderProvider.overrideWithValue(decoder.decoder()),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
        };
        overrides.insert(overrides.end(), extra.begin(), extra.end());
        scope = std::make_unique<ProviderContainer>(std::move(overrides));
        kept = scope->listen(transcriptionQueueProvider, [](const auto&, const auto&) {});
        queue = scope->readNotifier(transcriptionQueueProvider);
        // The start-up recovery has run once the model state is known.
        ASSERT_TRUE(spinUntil([&] { return queue->current().modelState != SpeechModelState::checking; }));
    }

    // A saved recording of `count` finished segments of `lengthMs` each.
    QString addRecording(int count, qint64 lengthMs = 300000)
    {
        const Recording recording = await(repository->createRecording(std::nullopt, QStringLiteral("Lecture")));
        for (int seq = 0; seq < count; ++seq) {
            await(repository->upsertSegment(recording.id, seq, recordingSegmentPath(recording.id, seq)));
            await(repository->setSegmentDuration(recording.id, seq, milliseconds(lengthMs)));
        }
        // Saved, so that the recorder's repair of unfinished recordings leaves it alone.
        await(repository->finishRecording(recording.id, milliseconds(count * lengthMs)));
        return recording.id;
    }
    qint64 transcribedCount(const QString& recordingId)
    {
        return count(QStringLiteral("recording_segments"), QStringLiteral("recording_id = ? AND transcribed = 1"),
                     {recordingId});
    }
    // Writes the segment's audio file where the queue reads it.
    void writeSegmentFile(const QString& recordingId, int seq, const QByteArray& bytes)
    {
        const QString path = folder.path() + u'/' + recordingSegmentPath(recordingId, seq);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    bool idle() { return !queue->running() && !backend->read(QString::fromLatin1(kTranscriptionWorkingKey)); }
    QStringList pcmLeft()
    {
        return QDir(folder.path() + QStringLiteral("/tmp")).entryList({QStringLiteral("stt-*")}, QDir::Files);
    }

    std::shared_ptr<FakeAudioInput> input = std::make_shared<FakeAudioInput>();
    std::shared_ptr<RecordingsRepository> repository;
    std::shared_ptr<JsonFilePreferences> backend;
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<TestModelStore> store = std::make_shared<TestModelStore>();
    std::shared_ptr<LabelRecorder> reporter = std::make_shared<LabelRecorder>();
    CountingDecoder decoder;
    // Further overrides for the next start.
    std::vector<Override> extra;
    std::unique_ptr<ProviderContainer> scope;
    ProviderSubscription kept;
    std::shared_ptr<TranscriptionQueue> queue;
};

} // namespace brivane::testing
