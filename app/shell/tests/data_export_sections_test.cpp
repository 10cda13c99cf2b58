/*
 * Checks the lecture, study-sheet and planner sections of the data export by storing rows through
 * the repositories, running one section and reading back the files it wrote. The fixture's
 * container gets the test's database and file store as overrides, so a section sees just what the
 * test stored. run() finds a section by its localised folder name, asks for its count and then
 * exports it. It leaves the announced total and the reported steps in members, which hold the
 * figures of the latest run.
 */
#include "app/ai/study_run.h"
#include "app/core/app_database_provider.h"
#include "app/core/tests/database_fixture.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/lectures/recording_file_store.h"
#include "app/lectures/recordings_repository.h"
#include "app/planner/planner_repository.h"
#include "app/shell/data_export_sections.h"
#include "platform/providers/provider_container.h"
#include "platform/testing/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brivane;
using namespace brivane::testing;
using namespace std::chrono;

namespace {

// The lecture, study-sheet and planner sections over a real database and real segment files.
// The notebooks' section needs the PDF engine and is checked with the whole export.
class DataExportSections : public DatabaseTest {
protected:
    // The base class goes first because the overrides below need its db. The file store is given a
    // function for its root folder and not a fixed path, and that function reads media through
    // this.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        files = std::make_shared<RecordingFileStore>([this] { return media.path(); });
        scope = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseProvider.overrideWithValue(db),
            recordingFileStoreProvider.overrideWithValue(files),
            exportSectionsProvider.overrideWith(dataExportSections),
        });
    }

    // Runs the section with this folder name into a fresh folder; answers the folder and counts
    // its steps.
    QString run(
        const QString& name, std::function<bool()> cancelled = [] { return false; })
    {
        for (const std::shared_ptr<ExportSection>& section : scope->read(exportSectionsProvider)) {
            if (section->folderName(*english) != name)
                continue;
            const QString folder = out.path() + QLatin1Char('/') + name;
            QDir().mkpath(folder);
            // total is what the section announces beforehand and steps is how often it reports
            // progress; the two match when each announced item was reported. If the export throws,
            // steps keeps the number reached, which the cancel test relies on.
            total = await(section->count());
            steps = 0;
            await(section->exportInto(folder, english.get(), cancelled, [this] { ++steps; }));
            return folder;
        }
        ADD_FAILURE() << "no section " << name.toStdString();
        return {};
    }

    void writeSegment(const Recording& recording, int seq, const QByteArray& bytes)
    {
        // The number is padded to three digits: segment 2 of a recording becomes
        // "recordings/<id>/002.aac".
        const QString path = QStringLiteral("recordings/%1/%2.aac").arg(recording.id).arg(seq, 3, 10, QLatin1Char('0'));
        await(RecordingsRepository(db).upsertSegment(recording.id, seq, path));
        if (bytes.isEmpty())
            return; // a row whose file is gone
        QDir().mkpath(QFileInfo(files->recordingFilePath(path)).path());
        QFile file(files->recordingFilePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, when it goes out of scope at the end of this method,
        // before a section reads it.
        file.write(bytes);
    }

    // Gives a marker text for a file that cannot be opened, so that a missing file does not
    // compare equal to an empty one.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Sorted by name, so the tests can compare whole lists. A space sorts before a dot, which puts
    // "Cells (2).aac" ahead of "Cells.aac".
    static QStringList entries(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    std::shared_ptr<const AppLocalizations> english{lookupAppTexts(QStringLiteral("en"))};
    // The two folders are declared before the file store and the container, so they are removed
    // only after those are gone.
    QTemporaryDir media;
    QTemporaryDir out;
    std::shared_ptr<RecordingFileStore> files;
    std::unique_ptr<ProviderContainer> scope;
    int total = 0;
    int steps = 0;
};

TEST_F(DataExportSections, LecturesBecomeOneAudioFileAndATranscriptEach)
{
    RecordingsRepository recordings(db);
    const Recording first = await(recordings.createRecording(std::nullopt, QStringLiteral("Cells")));
    // Segment 1 gets a row but no file, so the joined audio must be "first-" followed directly by
    // "third".
    writeSegment(first, 0, "first-");
    writeSegment(first, 1, QByteArray());
    writeSegment(first, 2, "third");
    await(recordings.writeSegmentTranscript(first.id, 0, {{seconds(0), seconds(4), QStringLiteral("Mitosis.")}}));
    // Same title, no transcript: its own name, no text file.
    const Recording second = await(recordings.createRecording(std::nullopt, QStringLiteral("Cells")));
    writeSegment(second, 0, "other");

    const QString folder = run(english->lectures());
    // Items are lectures, not segments or files: four segment rows and three written files still
    // count as 2.
    EXPECT_EQ(total, 2);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(entries(folder),
              (QStringList{QStringLiteral("Cells (2).aac"), QStringLiteral("Cells.aac"), QStringLiteral("Cells.txt")}));
    // Which of the two is "(2)" follows the list's order; their bytes show which is which.
    const QByteArray plain = read(folder + QStringLiteral("/Cells.aac"));
    const QByteArray numbered = read(folder + QStringLiteral("/Cells (2).aac"));
    EXPECT_EQ(QSet<QByteArray>({plain, numbered}), QSet<QByteArray>({"first-third", "other"}))
        << "segments joined in order, the missing one left out";
    // The text is the title, an empty line, and then the segment's start as minutes and seconds: 0
    // s gives [0:00].
    EXPECT_EQ(QString::fromUtf8(read(folder + QStringLiteral("/Cells.txt"))),
              QStringLiteral("Cells\n\n[0:00] Mitosis."));
}

TEST_F(DataExportSections, StudySheetsAreTextFilesWithUniqueNames)
{
    StudyMaterial material;
    StudySection section;
    section.points.append(SourceRef{QStringLiteral("Prophase comes first."), 0, std::nullopt, std::nullopt});
    material.sections.append(section);
    StudyDocStore store(db);
    // Two sheets with the same title force the " (2)" suffix. The slash in the third title would
    // otherwise point into a subfolder.
    await(store.saveStudyDoc(material, GenerationEngine::onDevice, AiOutputKind::summary, {}, QStringLiteral("Cells")));
    await(store.saveStudyDoc(material, GenerationEngine::onDevice, AiOutputKind::summary, {}, QStringLiteral("Cells")));
    await(
        store.saveStudyDoc(material, GenerationEngine::onDevice, AiOutputKind::summary, {}, QStringLiteral("a/b: c")));

    const QString folder = run(english->studySheets());
    EXPECT_EQ(total, 3);
    EXPECT_EQ(steps, 3);
    const QStringList names = entries(folder);
    // entries() does not look into subfolders, so a sheet that ended up in one would bring this
    // count down to 2. How the slash is replaced is left open; the loop below only demands that
    // none remains.
    ASSERT_EQ(names.size(), 3) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Cells.txt")));
    EXPECT_TRUE(names.contains(QStringLiteral("Cells (2).txt")));
    for (const QString& name : names) {
        EXPECT_FALSE(name.contains(u'/'));
        EXPECT_TRUE(QString::fromUtf8(read(folder + u'/' + name)).contains(QStringLiteral("Prophase comes first.")))
            << name.toStdString();
    }
}

TEST_F(DataExportSections, ThePlannerIsACalendarAndATaskList)
{
    PlannerRepository planner(db);
    const Subject biology = await(planner.insertSubject(QStringLiteral("Biology"), 0xff336699u));
    PlannerEvent exam;
    exam.id = QStringLiteral("exam");
    exam.title = QStringLiteral("Biology exam");
    exam.start = QDateTime(QDate(2027, 1, 15), QTime(9, 0));
    exam.end = QDateTime(QDate(2027, 1, 15), QTime(11, 0));
    exam.subjectId = biology.id;
    await(planner.saveEvent(exam));
    PlannerTask task;
    task.id = QStringLiteral("t1");
    task.title = QStringLiteral("Read chapter 3");
    task.createdAt = QDateTime(QDate(2027, 1, 2), QTime(8, 0));
    task.subjectId = biology.id;
    task.dueAt = QDateTime(QDate(2027, 1, 10), QTime(0, 0));
    // The spaces around the notes are there on purpose: the last check of this test expects them
    // trimmed and the line indented by four spaces.
    task.notes = QStringLiteral("  pages 40-60  ");
    await(planner.saveTask(task));

    const QString folder = run(english->navPlanner());
    // The planner counts as a single item, however many events and tasks it holds, although it
    // writes two files.
    EXPECT_EQ(total, 1);
    EXPECT_EQ(steps, 1);
    const QString taskFile = english->plannerTasks() + QStringLiteral(".txt");
    // The task file takes its name from the English texts while calendar.ics is fixed, so another
    // wording could swap the sorted order expected here.
    EXPECT_EQ(entries(folder), (QStringList{taskFile, QStringLiteral("calendar.ics")}));
    const QString ics = QString::fromUtf8(read(folder + QStringLiteral("/calendar.ics")));
    EXPECT_TRUE(ics.startsWith(QStringLiteral("BEGIN:VCALENDAR")));
    EXPECT_TRUE(ics.contains(QStringLiteral("SUMMARY:Biology exam")));
    const QString tasks = QString::fromUtf8(read(folder + u'/' + taskFile));
    // Only the start and the end of the task list are pinned down. What stands between them, where
    // a due date could appear, is not checked.
    EXPECT_TRUE(tasks.startsWith(QStringLiteral("[ ] Read chapter 3 (Biology)"))) << tasks.toStdString();
    EXPECT_TRUE(tasks.endsWith(QStringLiteral("\n    pages 40-60"))) << tasks.toStdString();
}

TEST_F(DataExportSections, AnEmptyPlannerWritesNothingAndCancelStopsBeforeTheNextItem)
{
    EXPECT_TRUE(entries(run(english->navPlanner())).isEmpty());
    // The section still reports its one step when there is nothing to write, so progress reaches
    // the total.
    EXPECT_EQ(steps, 1);

    RecordingsRepository recordings(db);
    for (const char* title : {"One", "Two"}) {
        const Recording recording = await(recordings.createRecording(std::nullopt, QString::fromUtf8(title)));
        writeSegment(recording, 0, "x");
    }
    int asked = 0;
    // The question is asked before each lecture. The first time asked becomes 1 and the export
    // goes on; the second time it becomes 2, which is more than 1, and the export stops with the
    // exception.
    EXPECT_THROW(run(english->lectures(), [&] { return ++asked > 1; }), DataExportCancelled);
    EXPECT_EQ(steps, 1);
    // run() threw and returned no folder, so the path is put together again here. The lecture
    // finished before the cancel stays on disk.
    EXPECT_EQ(entries(out.path() + u'/' + english->lectures()).size(), 1);
}

} // namespace
