/*
 * Tests the import of an audio file as a recording, from the conversion to the saved rows, segment
 * files and messages on screen. A fake converter writes prepared ADTS bytes where the service
 * expects its output, so length, failure, pause and cancellation are chosen by the test. One
 * fixture drives the service directly, the other runs the screen flow in a provider container with
 * fake pickers and a recording error reporter. Plain tests cover the title made from a file name
 * and the converters themselves. Cleanup is checked throughout: a failed import must leave no row,
 * folder or temporary file.
 */
#include "app/base/error_reporting.h"
#include "app/core/app_database_provider.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/import/audio_import_flow.h"
#include "app/lectures/import/audio_import_service.h"
#include "app/lectures/tests/recorder_fixture.h"
#include "app/pages/import/import_ports.h"
#include "app/ui/small_dialogs.h"
#include "platform/channels/method_channel.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/snack_bar_host.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <QCoro/QCoroSignal>

using namespace brivane;
using namespace brivane::testing;

namespace {

// Opens when the test lets a held conversion go on.
class Gate : public QObject {
    Q_OBJECT
public:
    void open()
    {
        // Set before the signal, so a conversion that reaches the gate later goes straight through
        // instead of waiting for a signal already sent.
        opened = true;
        emit opening();
    }
    bool opened = false;
signals:
    // Awaited by FakeConverter::convert(). Because the class is declared in a source file, its
    // generated code is included at the file's end.
    void opening();
};

// Writes the bytes it was given as the conversion's output, reports progress, or fails.
class FakeConverter final : public AudioConverter {
public:
    // The output is written before any failure is thrown, so a failing conversion leaves a file
    // behind that the service has to clean up. Progress also comes before the pause: a held
    // conversion has already reported 1.0.
    QCoro::Task<> convert(QString inputPath, QString outputPath, ImportProgress onProgress) override
    {
        inputs.push_back(inputPath);
        outputs.push_back(outputPath);
        QFile file(outputPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(output);
        file.close();
        if (onProgress) {
            onProgress(0.5);
            onProgress(1.0);
        }
        if (hold && !hold->opened)
            co_await qCoro(hold.get(), &Gate::opening);
        // Looked at only after the pause, since cancel() sets the flag while the conversion is
        // held. A cancellation wins over a prepared failure.
        if (cancelled)
            throw AudioImportCancelled();
        if (failure)
            std::rethrow_exception(failure);
    }
    QCoro::Task<> cancel() override
    {
        ++cancels;
        // Must be set before the gate opens, because the conversion reads it as soon as it goes
        // on.
        cancelled = true;
        if (hold)
            hold->open();
        co_return;
    }

    QByteArray output;
    // Null lets the conversion succeed.
    std::exception_ptr failure;
    // Null means the conversion runs through without a pause.
    std::unique_ptr<Gate> hold;
    bool cancelled = false;
    int cancels = 0;
    std::vector<QString> inputs;
    std::vector<QString> outputs;
};

class RecordingReporter final : public ErrorReporter {
public:
    // The message can be read only by throwing the stored exception again. Each report of a
    // standard exception adds one entry to both lists, so an empty labels list means that nothing
    // was reported.
    void reportError(std::exception_ptr error, const QString&, const std::optional<QString>& label) const override
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what.push_back(QString::fromUtf8(e.what()));
        }
        labels.push_back(label.value_or(QString()));
    }
    // Mutable because the interface's reportError() is const.
    mutable std::vector<QString> what;
    mutable std::vector<QString> labels;
};

class AudioImportTest : public RecorderTest {
protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        temporary = folder.path() + QStringLiteral("/tmp");
        // Folder and id are given as functions that read the fixture's members at call time, so a
        // test can change nextId between imports without a new service. Segments are cut at 300 s.
        service = std::make_shared<AudioImportService>(
            converter, repository, files, [this] { return temporary; }, std::chrono::seconds(300),
            [this] { return nextId; });
    }

    qint64 rowCount(const char* table)
    {
        // The table name is joined into the text because SQL takes no bound parameter in place of
        // a table name.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInteger();
    }
    bool recordingFolderExists(const QString& id)
    {
        return QDir(folder.path() + QStringLiteral("/recordings/") + id).exists();
    }
    // Also empty when the folder was never made, as entryList() gives an empty list for a missing
    // folder.
    QStringList temporaryFiles() { return QDir(temporary).entryList(QDir::Files); }

    // Shared with the service, so a test can still set the output or failure after the service is
    // built.
    std::shared_ptr<FakeConverter> converter = std::make_shared<FakeConverter>();
    std::shared_ptr<AudioImportService> service;
    QString temporary;
    QString nextId = QStringLiteral("rec-1");
};

TEST_F(AudioImportTest, TwelveMinutesBecomeThreeSegmentsOnFrameBoundaries)
{
    // 11250 frames × 1024 samples / 16000 Hz make exactly 720 s, which are the twelve minutes.
    converter->output = adtsFrames(11250);
    std::vector<double> progress;
    const Recording recording = await(service->importAudio(
        QStringLiteral("/home/student/lecture.m4a"), [&](double p) { progress.push_back(p); },
        QStringLiteral("Lecture")));

    EXPECT_EQ(recording.id, u"rec-1");
    EXPECT_EQ(converter->inputs, std::vector<QString>{QStringLiteral("/home/student/lecture.m4a")});
    EXPECT_EQ(converter->outputs.at(0), temporary + QStringLiteral("/import-rec-1.aac"));
    EXPECT_TRUE(temporaryFiles().isEmpty()) << "the converted file goes once it is split";

    const qint64 frameBytes = 48;
    // A segment closes with the first whole frame that reaches 300 s: 4687 frames last 299.968 s,
    // 4688 last 300.032 s. Two such segments leave 11250 − 9376 = 1874 frames, or 119.936 s.
    const qint64 expectedFrames[] = {4688, 4688, 1874};
    for (int seq = 0; seq < 3; ++seq)
        EXPECT_EQ(fileBytes(recording.id, seq).size(), expectedFrames[seq] * frameBytes) << seq;
    EXPECT_EQ(segmentDurations(recording.id), (std::vector<qint64>{300032, 300032, 119936}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT duration_ms FROM recordings WHERE id = 'rec-1'")).toInteger(), 720000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recordings WHERE id = 'rec-1'")).toText(), u"saved");
    EXPECT_EQ(scalar(QStringLiteral("SELECT path FROM recording_segments WHERE seq = 2")).toText(),
              u"recordings/rec-1/002.aac");
    // The conversion fills the first 95 %: its 0.5 becomes 0.475 and its 1.0 becomes 0.95. The
    // final 1.0 comes from the service.
    EXPECT_EQ(progress, (std::vector<double>{0.475, 0.95, 1.0}));
}

TEST_F(AudioImportTest, ProgressReachesOneOnlyOnceTheRecordingIsSaved)
{
    converter->output = adtsFrames(10);
    // The row count is read inside the callback, which shows whether the recording was in the
    // database when that progress was sent.
    std::vector<std::pair<double, qint64>> seen; // progress, recordings rows at that moment
    await(service->importAudio(
        QStringLiteral("in.wav"),
        [&](double p) { seen.emplace_back(p, scalar(QStringLiteral("SELECT COUNT(*) FROM recordings")).toInteger()); },
        QStringLiteral("T")));
    ASSERT_EQ(seen.size(), 3u);
    // The conversion is finished here, but the recording has no row yet.
    EXPECT_EQ(seen[1], (std::pair<double, qint64>{0.95, 0}));
    EXPECT_EQ(seen[2], (std::pair<double, qint64>{1.0, 1}));
}

TEST_F(AudioImportTest, FailuresLeaveNoRowNoFolderAndNoTemporaryFile)
{
    struct Case {
        const char* name;
        QByteArray output;
        std::exception_ptr converterFailure;
        bool clashingRow; // a recording with the import's id exists: the save fails
        const char* code; // of the AudioImportFailed, or empty for another failure
    };
    // The first two fail for want of a frame, the third in the converter. The last has 5000
    // frames, enough for a second segment after 4688, and fails only when its row meets one with
    // the same id.
    const Case cases[] = {
        {"fewer than 7 bytes", QByteArray(6, char(0xFF)), nullptr, false, "empty"},
        {"no frame at all", QByteArray(500, char(0x11)), nullptr, false, "empty"},
        {"host failure", adtsFrames(5), std::make_exception_ptr(AudioImportFailed(QStringLiteral("import"))), false,
         "import"},
        {"save fails after the files", adtsFrames(5000), nullptr, true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh id per case keeps the folder check of one case apart from the others.
        nextId = QStringLiteral("case-%1").arg(++n);
        converter->output = c.output;
        converter->failure = c.converterFailure;
        if (c.clashingRow)
            exec(QStringLiteral("INSERT INTO recordings (id, title, created_at, duration_ms, status) "
                                "VALUES (?, 'old', 0, 0, 'saved')"),
                 {nextId});
        // Counted after the clashing row is inserted, so that row belongs to the expected number.
        const qint64 rowsBefore = rowCount("recordings");
        try {
            await(service->importAudio(QStringLiteral("in.mp3"), {}, QStringLiteral("T")));
            ADD_FAILURE() << c.name << ": imported";
        } catch (const AudioImportFailed& failure) {
            EXPECT_EQ(failure.code(), QLatin1String(c.code)) << c.name;
            EXPECT_EQ(QString::fromUtf8(failure.what()), QStringLiteral("AudioImportFailed(%1)").arg(c.code));
        } catch (const std::exception&) {
            // Only a case with an empty code may end in another kind of exception. An
            // AudioImportFailed is caught above and must carry the case's code.
            EXPECT_STREQ(c.code, "") << c.name;
        }
        EXPECT_FALSE(recordingFolderExists(nextId)) << c.name;
        EXPECT_EQ(rowCount("recordings"), rowsBefore) << c.name;
        EXPECT_EQ(rowCount("recording_segments"), 0) << c.name;
        EXPECT_TRUE(temporaryFiles().isEmpty()) << c.name;
    }
}

TEST_F(AudioImportTest, AnImportLongerThanTheLongestRecordingFailsAndLeavesNothing)
{
    // Ten seconds at most: 156 frames (9.98 s) fit, 157 (10.05 s) do not.
    service = std::make_shared<AudioImportService>(
        converter, repository, files, [this] { return temporary; }, std::chrono::seconds(4), [this] { return nextId; },
        std::chrono::seconds(10));
    // The last case, 20000 frames or 1280 s, lies far beyond the limit instead of one frame past
    // it.
    const struct {
        int frames;
        bool fits;
    } cases[] = {{156, true}, {157, false}, {20000, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        nextId = QStringLiteral("long-%1").arg(++n);
        converter->output = adtsFrames(c.frames);
        if (c.fits) {
            EXPECT_EQ(await(service->importAudio(QStringLiteral("in.wav"), {}, QStringLiteral("T"))).duration,
                      std::chrono::milliseconds(9984));
            continue;
        }
        try {
            await(service->importAudio(QStringLiteral("in.wav"), {}, QStringLiteral("T")));
            ADD_FAILURE() << "imported";
        } catch (const AudioImportFailed& failure) {
            EXPECT_EQ(failure.code(), u"too_long");
        }
        EXPECT_FALSE(recordingFolderExists(nextId));
        // Asked by id because the recording that fitted stays in the table.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM recordings WHERE id = ?"), {nextId}).toInteger(), 0);
        EXPECT_TRUE(temporaryFiles().isEmpty());
    }
}

TEST(ImportTitleFromFileName, KeepsTheNameWithoutItsExtension)
{
    const QString fallback = QStringLiteral("Imported recording");
    // Folders and a known audio extension in any case are dropped, while an unknown ending such as
    // .backup stays. Runs of underscores and white space become one space, and a name with nothing
    // left gives the fallback.
    const std::pair<const char*, const char*> cases[] = {
        {"Lezione_del_3 marzo.m4a", "Lezione del 3 marzo"},
        {"recording.final.mp3", "recording.final"},
        {"notes.backup", "notes.backup"},
        {"___.wav", "Imported recording"},
        {"/home/student/Audio/Fisica__1\t lezione.WAV", "Fisica 1 lezione"},
        {"  spaced  .ogg", "spaced"},
        {".wav", "Imported recording"},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(importTitleFromFileName(QString::fromUtf8(name), fallback), QString::fromUtf8(title)) << name;

    // At most 80 characters, trimmed again after the cut.
    const QString cut = importTitleFromFileName(QString(79, QLatin1Char('a')) + QStringLiteral(" b.mp3"), fallback);
    EXPECT_EQ(cut, QString(79, QLatin1Char('a')));
}

TEST(UnavailableAudioConverter, FailsAtOnce)
{
    UnavailableAudioConverter converter;
    try {
        await(converter.convert(QStringLiteral("a"), QStringLiteral("b"), {}));
        ADD_FAILURE() << "converted";
    } catch (const AudioImportFailed& failure) {
        EXPECT_EQ(failure.code(), u"unavailable");
    }
}

// The app's converter against a host end that the test answers.
TEST(ChannelAudioConverter, PassesClampedProgressAndMapsTheHostsErrors)
{
    Messenger messenger;
    ChannelAudioConverter converter(&messenger.appEnd());
    const MethodChannel host(messenger.hostEnd(), QStringLiteral("varnelode/audio_import"));
    QVariantMap received;
    QString answerCode; // empty: success
    int cancels = 0;
    // Plays the host: it notes the arguments, sends progress calls and then answers with success
    // or with the code the test has set. A cancel returns early and leaves the noted arguments
    // untouched.
    host.setSyncMethodCallHandler([&](const MethodCall& call) {
        if (call.method == u"cancel") {
            ++cancels;
            return MethodResult::success();
        }
        received = call.arguments.toMap();
        for (const QVariant& value :
             {QVariant(-0.5), QVariant(0.25), QVariant(QStringLiteral("x")), QVariant(2), QVariant(1.5)})
            host.invokeMethod(QStringLiteral("progress"), value, {});
        // A call under another name must not reach the progress callback.
        host.invokeMethod(QStringLiteral("other"), 0.3, {});
        return answerCode.isEmpty() ? MethodResult::success() : MethodResult::error(answerCode);
    });
    // The host's calls arrive before its reply; the test's handler sends them first.
    std::vector<double> progress;
    await(converter.convert(QStringLiteral("/in.wav"), QStringLiteral("/out.aac"),
                            [&](double p) { progress.push_back(p); }));
    EXPECT_EQ(received,
              (QVariantMap{{QStringLiteral("input"), QStringLiteral("/in.wav")},
                           {QStringLiteral("output"), QStringLiteral("/out.aac")}}));
    // Four values from five calls: −0.5 is raised to 0, 2 and 1.5 are lowered to 1, and the text
    // is dropped.
    EXPECT_EQ(progress, (std::vector<double>{0.0, 0.25, 1.0, 1.0}));

    // After the conversion no callback is kept: a late call reaches nobody.
    host.invokeMethod(QStringLiteral("progress"), 0.7, {});
    drainEvents();
    EXPECT_EQ(progress.size(), 4u);

    // This code alone becomes AudioImportCancelled; the next one, "import", arrives as
    // AudioImportFailed with its code kept. Both conversions pass an empty callback although the
    // host still sends progress.
    answerCode = QStringLiteral("cancelled");
    EXPECT_THROW(await(converter.convert(QStringLiteral("a"), QStringLiteral("b"), {})), AudioImportCancelled);
    answerCode = QStringLiteral("import");
    try {
        await(converter.convert(QStringLiteral("a"), QStringLiteral("b"), {}));
        ADD_FAILURE() << "converted";
    } catch (const AudioImportFailed& failure) {
        EXPECT_EQ(failure.code(), u"import");
    }
    await(converter.cancel());
    EXPECT_EQ(cancels, 1);
}

// The screen flow with pickers, converter and error reporter of the test's own.
class AudioImportFlowTest : public RecorderTest {
protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        const QString base = folder.path();
        ImportPickers pickers;
        pickers.pickDocument = [this](QWidget*, QStringList extensions) -> QCoro::Task<std::optional<PickedFile>> {
            // Kept so that a test can check which file types the flow asked for.
            offered = extensions;
            const std::optional<PickedFile> answer = picked; // a copy: the test picks it again
            co_return answer;
        };
        // Everything the flow reads from outside is replaced here: database, file store, temporary
        // folder, converter, pickers and reporter. Converter and reporter are shared with the
        // fixture, which inspects them afterwards.
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            recordingFileStoreProvider.overrideWithValue(std::make_shared<RecordingFileStore>([base] { return base; })),
            temporaryDirectoryProvider.overrideWithValue(TemporaryDirectory([base] { return base + "/tmp"; })),
            audioConverterProvider.overrideWithValue(std::shared_ptr<AudioConverter>(converter)),
            importPickersProvider.overrideWithValue(pickers),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
        });
        installAppTexts(&window, lookupAppTexts(u"en"));
        window.resize(800, 600);
        window.show();
        // A real file on disk, so the tests can check that the import leaves it in place.
        studentFile = folder.path() + QStringLiteral("/Fisica_lezione 2.mp3");
        QFile file(studentFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("audio");
    }
    void TearDown() override
    {
        // The container holds the fixture's database, so it goes before the base class takes its
        // part down.
        scope.reset();
        RecorderTest::TearDown();
    }

    std::shared_ptr<FakeConverter> converter = std::make_shared<FakeConverter>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    std::optional<PickedFile> picked;
    QStringList offered;
    QString studentFile;
    std::unique_ptr<ProviderContainer> scope;
    QWidget window;
};

TEST_F(AudioImportFlowTest, ImportsThePickedFileUnderItsNameAndKeepsTheFile)
{
    picked = PickedFile{studentFile, QStringLiteral("Fisica_lezione 2.mp3")};
    converter->output = adtsFrames(100);
    const std::optional<QString> id = await(importAudioRecordingFromScreen(&window, *scope));
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(offered.contains(u"wav") && offered.contains(u"mp3") && offered.contains(u"m4a"));
    // The title comes from the picked name, with the underscore turned into a space and the
    // extension dropped.
    EXPECT_EQ(scalar(QStringLiteral("SELECT title FROM recordings WHERE id = ?"), {*id}).toText(), u"Fisica lezione 2");
    EXPECT_EQ(converter->inputs, std::vector<QString>{studentFile});
    EXPECT_TRUE(QFile::exists(studentFile)) << "the student's own file is never deleted";
    // Lets pending events run first, as a closed dialog may be deleted only on a later turn of the
    // event loop.
    drainEvents();
    EXPECT_EQ(window.findChild<AudioImportProgressDialog*>(), nullptr) << "the dialog is closed";
    EXPECT_TRUE(reporter->labels.empty());

    // Nothing picked: nothing happens.
    picked.reset();
    EXPECT_EQ(await(importAudioRecordingFromScreen(&window, *scope)), std::nullopt);
    // Still the one conversion from before: without a picked file the converter is not called.
    EXPECT_EQ(converter->inputs.size(), 1u);
}

TEST_F(AudioImportFlowTest, TheCancelButtonSendsOneCancelAndNothingIsReported)
{
    picked = PickedFile{studentFile, QStringLiteral("a.mp3")};
    converter->output = adtsFrames(100);
    // Holds the conversion after its progress reports, so the dialog stays open long enough to be
    // clicked.
    converter->hold = std::make_unique<Gate>();
    // The outer optional tells whether the flow has finished, the inner one what it answered. A
    // plain optional could not tell a cancelled import from one still running.
    std::optional<std::optional<QString>> result;
    // The lambda must stay a named variable: its captures live in the lambda object, and the
    // coroutine still uses them after it has been suspended.
    auto flow = [&]() -> QCoro::Task<> { result = co_await importAudioRecordingFromScreen(&window, *scope); };
    auto running = flow();
    AudioImportProgressDialog* dialog = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (dialog = window.findChild<AudioImportProgressDialog*>()) != nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return !converter->inputs.empty(); }));
    EXPECT_DOUBLE_EQ(dialog->progress(), 0.95) << "the conversion's progress fills 95 %";
    // Turns null if the first click deletes the dialog, so the second click below touches only a
    // living one. Two clicks must still send a single cancel.
    QPointer<AudioImportProgressDialog> watched(dialog);
    dialog->cancelButton()->click();
    if (watched)
        watched->cancelButton()->click();
    await(std::move(running));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(converter->cancels, 1);
    EXPECT_TRUE(reporter->labels.empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM recordings")).toInteger(), 0);
    drainEvents();
    EXPECT_TRUE(watched.isNull() || !watched->isVisible());
}

TEST_F(AudioImportFlowTest, AnyOtherFailureIsReportedAsARecordingImport)
{
    picked = PickedFile{studentFile, QStringLiteral("a.mp3")};
    // An AudioImportFailed is reported as it is. Any other exception, here a runtime_error,
    // reaches the reporter as one with the code "error", without its own text.
    const std::pair<std::exception_ptr, const char*> cases[] = {
        {std::make_exception_ptr(AudioImportFailed(QStringLiteral("import"))), "AudioImportFailed(import)"},
        {std::make_exception_ptr(std::runtime_error("disk")), "AudioImportFailed(error)"},
    };
    for (const auto& [failure, what] : cases) {
        converter->failure = failure;
        EXPECT_EQ(await(importAudioRecordingFromScreen(&window, *scope)), std::nullopt);
        // Stops the test if nothing was reported, because back() on an empty list is undefined.
        ASSERT_FALSE(reporter->labels.empty());
        EXPECT_EQ(reporter->labels.back(), u"recording_import");
        EXPECT_EQ(reporter->what.back(), QString::fromLatin1(what)) << reporter->what.size();
    }
    EXPECT_TRUE(QFile::exists(studentFile));
}

TEST_F(AudioImportFlowTest, AFileTooLongToImportIsSaidAndNotReported)
{
    auto* snacks = new SnackBarHost(&window);
    picked = PickedFile{studentFile, QStringLiteral("a.wav")};
    // The code alone selects the message, so no long file is needed here.
    converter->failure = std::make_exception_ptr(AudioImportFailed(QStringLiteral("too_long")));
    EXPECT_EQ(await(importAudioRecordingFromScreen(&window, *scope)), std::nullopt);
    EXPECT_TRUE(reporter->labels.empty()) << "the student's choice of file is no fault to report";
    // Waited for, as the message may appear only after the flow has returned.
    ASSERT_TRUE(spinUntil([&] { return snacks->isShowing(); }));
    EXPECT_EQ(snacks->currentMessage(), u"This file is too long to import: a recording can last at most 12 hours.");
}

} // namespace

#include "audio_import_test.moc"
