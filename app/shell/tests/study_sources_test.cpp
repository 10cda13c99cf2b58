/*
 * Fills a test database and follows the rows through the study source lists to the text loaded for
 * one chosen source. The tests insert everything first, take one list from a watching stream, and
 * compare its ids in order. An option from that list then goes to `loadAiSourceText`, so the
 * listing and the loading are checked on the same source. Rows have to be in place before the
 * stream is listened to, because only an early value is looked at.
 */
#include "app/ai/study_source_options.h"
#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"
#include "app/core/tests/database_fixture.h"
#include "app/lectures/recordings_repository.h"
#include "app/shell/source_text_loading.h"

using namespace brivane;
using namespace brivane::testing;
using namespace std::chrono;

namespace {

class StudySourcesTest : public DatabaseTest {
protected:
    // Page ids are the notebook id followed by the page index, so "typed" owns "typed0" and
    // "typed1"; the tests rely on this to attach strokes and boxes. `updatedSecs` sets the place
    // in the newest-first lists, and a `background` of "pdf" puts the notebook among the PDFs. The
    // notebook goes in before its pages, and the pages before the text, since each later row names
    // an earlier one by id.
    void addNotebook(const char* id, const char* title, qint64 updatedSecs, const char* background, bool written)
    {
        NotebookRow notebook;
        notebook.id = QString::fromUtf8(id);
        notebook.title = QString::fromUtf8(title);
        notebook.createdAt = QDateTime::fromSecsSinceEpoch(1000);
        notebook.updatedAt = QDateTime::fromSecsSinceEpoch(updatedSecs);
        await(insertRow(*db, notebook));
        for (int index = 0; index < 2; ++index) {
            PageRow page;
            page.id = notebook.id + QString::number(index);
            page.notebookId = notebook.id;
            page.pageIndex = index;
            page.background = QString::fromUtf8(background);
            page.width = 595;
            page.height = 842;
            await(insertRow(*db, page));
        }
        // Only the first page gets a box. Its `y` is left at the default, which the reading test
        // expects to come above a box at 10.
        if (written) {
            PageTextRow text;
            text.id = notebook.id + QStringLiteral("-text");
            text.pageId = notebook.id + QStringLiteral("0");
            text.width = 100;
            text.body = QStringLiteral("Mitosis");
            text.font = QStringLiteral("sans");
            text.fontSize = 12;
            await(insertRow(*db, text));
        }
    }

    // Waits for the stream to deliver, then drops the subscription on return. The optional
    // separates "nothing yet" from an empty list, which is a valid answer. `seen` is declared
    // before the subscription because the callback writes to it by reference. If nothing arrives,
    // the expectation fails and an empty list comes back, so callers check the size before
    // indexing.
    static QList<StudySourceOption> first(Stream<QList<StudySourceOption>> stream)
    {
        std::optional<QList<StudySourceOption>> seen;
        auto subscription = stream.listen([&](const QList<StudySourceOption>& value) { seen = value; });
        EXPECT_TRUE(spinUntil([&] { return seen.has_value(); }));
        return seen.value_or(QList<StudySourceOption>{});
    }
};

// Keeps the order of the options, so a comparison checks sorting as well as membership.
QStringList ids(const QList<StudySourceOption>& options)
{
    QStringList out;
    for (const StudySourceOption& option : options)
        out.append(option.source.id);
    return out;
}

TEST_F(StudySourcesTest, CandidatesAreTheSourcesWithContentNewestFirst)
{
    // "empty" is the newest but has neither text nor PDF pages, so it must appear in no list.
    // "old" is inserted before "new", so the expected order has to come from the update times.
    addNotebook("empty", "Blank", 5000, "plain", false);
    addNotebook("old", "Old notes", 2000, "lined", true);
    addNotebook("new", "New notes", 3000, "plain", true);
    addNotebook("book", "Book", 4000, "pdf", false);

    const QList<StudySourceOption> notes = first(watchNoteSourceOptions(db));
    EXPECT_EQ(ids(notes), (QStringList{"new", "old"}));
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_EQ(notes[0].source.kind, AiSourceKind::note);
    EXPECT_EQ(notes[0].pageCount, 2);
    EXPECT_TRUE(notes[0].source.typed) << "typed text alone";
    const QList<StudySourceOption> pdfs = first(watchPdfSourceOptions(db));
    EXPECT_EQ(ids(pdfs), QStringList{"book"});

    RecordingsRepository recordings(db);
    // This recording gets no segment and no transcript, so it must not be listed; its id is
    // printed on failure to show whether it slipped in.
    const Recording silent = await(recordings.createRecording(std::nullopt, QStringLiteral("Silent")));
    const Recording lecture = await(recordings.createRecording(std::nullopt, QStringLiteral("Biology")));
    await(recordings.upsertSegment(lecture.id, 0, QStringLiteral("seg0.m4a")));
    await(recordings.finishRecording(lecture.id, milliseconds(90000)));
    // The later piece is given first, so the time order checked below cannot come from the order
    // of writing.
    await(recordings.writeSegmentTranscript(lecture.id, 0,
                                            {{seconds(40), seconds(45), QStringLiteral("Then anaphase.")},
                                             {seconds(2), seconds(8), QStringLiteral("Mitosis starts.")}}));
    const QList<StudySourceOption> transcripts = first(watchTranscriptSourceOptions(db));
    ASSERT_EQ(ids(transcripts), QStringList{lecture.id}) << silent.id.toStdString();
    // The duration is the one given to `finishRecording`, not the 45 seconds at which the last
    // piece ends.
    EXPECT_EQ(transcripts[0].duration, milliseconds(90000));

    // The transcript in time order, each piece at its start.
    const SourceText text =
        await(loadAiSourceText(AiSourceReaders{std::make_shared<RecordingsRepository>(db)}, transcripts[0].source));
    EXPECT_EQ(text.title, QStringLiteral("Biology"));
    ASSERT_EQ(text.pieces.size(), 2);
    EXPECT_EQ(text.pieces[0].text, QStringLiteral("Mitosis starts."));
    EXPECT_EQ(text.pieces[0].at, milliseconds(2000));
    EXPECT_EQ(text.pieces[1].at, milliseconds(40000));
}

// Ink on a page makes a notebook one for the online AI; typed text alone is read as text, page
// by page, each box a paragraph, top to bottom.
TEST_F(StudySourcesTest, TypedNotebooksAreReadAsTextAndInkMarksANotebookDrawn)
{
    // Both notebooks start with the same typed box, so the stroke added below is what sets them
    // apart.
    addNotebook("typed", "Typed", 3000, "plain", true);
    addNotebook("drawn", "Drawn", 2000, "plain", true);
    StrokeRow stroke;
    stroke.id = QStringLiteral("s1");
    // The ink is on the second page and the typed text on the first: one inked page is enough to
    // change the answer for the whole notebook.
    stroke.pageId = QStringLiteral("drawn1");
    stroke.tool = QStringLiteral("pen");
    stroke.points = QByteArray("\x01", 1);
    await(insertRow(*db, stroke));
    const auto addBox = [&](const char* id, const char* page, double y, const char* body) {
        PageTextRow text;
        text.id = QString::fromUtf8(id);
        text.pageId = QString::fromUtf8(page);
        text.y = y;
        text.width = 100;
        text.body = QString::fromUtf8(body);
        text.font = QStringLiteral("sans");
        text.fontSize = 12;
        await(insertRow(*db, text));
    };
    // The lower box goes in first, so the expected order has to come from `y`.
    addBox("low", "typed0", 500, "Glycolysis splits glucose.");
    addBox("top", "typed0", 10, "Cellular respiration");
    addBox("next", "typed1", 10, "The Krebs cycle follows.");

    const QList<StudySourceOption> notes = first(watchNoteSourceOptions(db));
    ASSERT_EQ(ids(notes), (QStringList{"typed", "drawn"}));
    EXPECT_TRUE(notes[0].source.typed);
    EXPECT_FALSE(notes[1].source.typed) << "a stroke needs the online AI";

    // A typed note loads without a recordings reader and with null for the last two arguments of
    // `source`.
    const SourceText text = await(
        loadAiSourceText(AiSourceReaders{nullptr, AiPageRenderer::source(db, nullptr, nullptr)}, notes[0].source));
    ASSERT_EQ(text.pieces.size(), 2);
    // Pieces number their pages from 1, while `pageIndex` starts at 0.
    EXPECT_EQ(text.pieces[0].page, 1);
    EXPECT_EQ(text.pieces[0].text, QStringLiteral("Mitosis\n\nCellular respiration\n\nGlycolysis splits glucose."));
    EXPECT_FALSE(text.pieces[0].imageBytes);
    EXPECT_EQ(text.pieces[1].page, 2);
    EXPECT_EQ(text.pieces[1].text, QStringLiteral("The Krebs cycle follows."));
}

} // namespace
