// The content store and the notebook queries on a real database: a change set saved and
// reloaded equal, safe decoding of stored strokes, load order, the controller load, the PDF
// text map and the pages that need reading.

#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/core/tests/database_fixture.h"
#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/page_loading.h"
#include "app/ink/tools/ink_lasso.h"
#include "app/notebook/page_content_store.h"
#include "app/notebook/page_queries.h"

#include <QtEndian>

#include <cmath>
#include <limits>

namespace brivane {
namespace {

using testing::await;

// Builds a stored points value: a version byte, a little-endian 32-bit count and 16 zero bytes for
// each point. Extra bytes make the length disagree with the count: blob(1, 2, 3) is 5 + 32 + 3 =
// 40 bytes, where 37 would match.
QByteArray blob(quint8 version, quint32 count, qsizetype extraBytes = 0)
{
    QByteArray bytes(5 + 16 * qsizetype(count) + extraBytes, '\0');
    bytes[0] = char(version);
    qToLittleEndian(count, bytes.data() + 1);
    return bytes;
}

// Gives each test a database with one notebook, "n", holding one ruled page, "p", and a store
// working on it. Rows go in by plain SQL where a test needs values that the store itself would not
// write.
class PageContentTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the store and the inserts below use the
        // database.
        DatabaseTest::SetUp();
        store = std::make_shared<PageContentStore>(db);
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n', 'N', 0, 0)"));
        addPage(QStringLiteral("p"), 0, QStringLiteral("ruled"));
    }
    // The background is stored as the given text, unchecked, so a test can also pass a name that
    // is no known background.
    void addPage(const QString& id, qint64 index, const QString& background)
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, 'n', ?, ?)"),
             {id, index, background});
    }
    // Inserts a stroke on page "p" around the store, so that the width and the points can be
    // invalid. The remaining columns hold readable values, which leaves the argument under test as
    // the only possible reason for a rejection.
    void addStrokeRow(const QString& id, qint64 z, const QByteArray& points, double width = 2)
    {
        exec(
            QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points, pen_type, "
                           "line_style) VALUES (?, 'p', ?, 'pen', 1, ?, ?, 'fountain', 'solid')"),
            {id, z, width, points});
    }
    // Makes a stroke on page "p" for saving through the store. Its coordinates, pressures and
    // width are exact in binary floating point, even at 32 bits, so a reloaded copy can be
    // compared with ==.
    static StrokePtr stroke(const QString& id, qint64 z, std::optional<StrokeAudioLink> link = std::nullopt)
    {
        InkStroke s;
        s.id = id;
        s.pageId = QStringLiteral("p");
        s.zIndex = z;
        s.tool = InkTool::highlighter;
        s.colorArgb = 0xFF112233;
        s.baseWidth = 3.5;
        s.points = InkPoints{{1, 2, 0.5, 0}, {3, 4, 0.75, 16}};
        s.penType = InkPenType::marker;
        s.lineStyle = InkLineStyle::dashed;
        s.audioLink = std::move(link);
        return std::make_shared<const InkStroke>(s);
    }
    // Reads page "p" from the database each time, so it shows what was saved and not what a
    // controller holds in memory.
    std::vector<StrokePtr> strokes() { return await(store->loadPageStrokes(QStringLiteral("p"))); }

    std::shared_ptr<PageContentStore> store;
};

// Copies the pointed-to items out, because comparing shared pointers would compare addresses and a
// reloaded item is a new object.
template <class T>
std::vector<T> values(const std::vector<std::shared_ptr<const T>>& list)
{
    std::vector<T> out;
    for (const auto& item : list)
        out.push_back(*item);
    return out;
}

TEST_F(PageContentTest, ChangeSetSavesAndReloadsEqual)
{
    PageTextBox box{QStringLiteral("t"),    QStringLiteral("p"), 10, 20,         200,
                    QStringLiteral("Ciao"), InkTextFont::serif,  22, 0xFF000000, true};
    PageImageElement image{QStringLiteral("i"), QStringLiteral("p"), QStringLiteral("a"), 5, 6, 70, 80, 1};
    InkEdit edit;
    // The strokes are listed against their z order, so the load has to sort them and cannot pass
    // by returning insertion order.
    edit.strokesAdded = {
        stroke(QStringLiteral("s2"), 2),
        stroke(QStringLiteral("s1"), 1, StrokeAudioLink{QStringLiteral("r"), std::chrono::microseconds(1234567)})};
    edit.textBoxesAdded = {std::make_shared<const PageTextBox>(box)};
    edit.imagesAdded = {std::make_shared<const PageImageElement>(image)};
    // The link of "s1" names recording "r", so that recording is stored before the change set that
    // refers to it.
    exec(QStringLiteral("INSERT INTO recordings (id, notebook_id, title, created_at, duration_ms, status) "
                        "VALUES ('r', 'n', 'R', 0, 0, 'done')"));
    await(store->persistPageChanges(QStringLiteral("p"), edit));

    const auto loaded = values(strokes());
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].id, QStringLiteral("s1")); // ascending z
    // Index 1 in the edit is "s1", which loads first. Its link time of 1234567 microseconds is
    // cut, not rounded, to 1234 milliseconds, so the expected copy is adjusted before the
    // comparison.
    InkStroke expectedLinked = *edit.strokesAdded[1];
    expectedLinked.audioLink->at = std::chrono::milliseconds(1234); // whole milliseconds are stored
    EXPECT_EQ(loaded[0], expectedLinked);
    EXPECT_EQ(loaded[1], *edit.strokesAdded[0]);
    EXPECT_EQ(values(await(store->loadPageTextBoxes(QStringLiteral("p")))), std::vector<PageTextBox>{box});
    EXPECT_EQ(values(await(store->loadPageImages(QStringLiteral("p")))), std::vector<PageImageElement>{image});
}

TEST_F(PageContentTest, UndecodableStrokesAreLeftOutAndKept)
{
    // Version, count and length are all valid here, so only the value written below can cause the
    // rejection.
    QByteArray nan = blob(1, 1);
    const float bad = std::numeric_limits<float>::quiet_NaN();
    // Offset 5 is the first byte after the version and the count, so this replaces the first
    // coordinate of the only point.
    memcpy(nan.data() + 5, &bad, 4);
    addStrokeRow(QStringLiteral("version2"), 1, blob(2, 0));
    // Four bytes are fewer than the five of the header. They are filled with 1 so that the version
    // byte reads as valid and the length alone is wrong.
    addStrokeRow(QStringLiteral("short"), 2, QByteArray(4, '\1'));
    addStrokeRow(QStringLiteral("length"), 3, blob(1, 2, 3));
    addStrokeRow(QStringLiteral("nan"), 4, nan);
    // A count of 0 with nothing after the header is a valid value, so this stroke loads, with no
    // points.
    addStrokeRow(QStringLiteral("empty"), 6, blob(1, 0));
    const auto loaded = strokes();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->id, QStringLiteral("empty"));
    EXPECT_TRUE(loaded[0]->points.isEmpty());
    // A rejected stroke is only left out of the result. Its row has to stay, since the load must
    // not destroy data that it cannot decode.
    EXPECT_EQ(count(QStringLiteral("strokes")), 5);
}

TEST_F(PageContentTest, StoredStrokeWidthsAreBoundedToWhatTheAppWrites)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Each pair is the stored width and the one expected back. Infinite, zero and negative widths
    // become 2.5, while finite positive ones are held between 0.5 and 14400: 0.1 is raised to 0.5
    // and 1e300 is lowered to 14400.
    const std::vector<std::pair<double, double>> cases{{3, 3},         {inf, 2.5},    {-inf, 2.5}, {0, 2.5},
                                                       {-4, 2.5},      {0.1, 0.5},    {80, 80},    {800, 800},
                                                       {14400, 14400}, {1e300, 14400}};
    // The index doubles as the z order, so the loaded strokes come back in the order of the cases
    // and can be matched by position.
    for (size_t i = 0; i < cases.size(); ++i)
        addStrokeRow(QStringLiteral("s%1").arg(i), qint64(i), blob(1, 1), cases[i].first);
    const auto loaded = strokes();
    ASSERT_EQ(loaded.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(loaded[i]->baseWidth, cases[i].second) << "stored " << cases[i].first;
}

TEST_F(PageContentTest, AStrokeScaledUpComesBackFromAReopenAsItWasScaled)
{
    InkToolSettings settings;
    InkCanvasController controller(
        QStringLiteral("p"), store, settings, [] {}, [](std::exception_ptr) { ADD_FAILURE() << "a save failed"; });
    InkStroke wide = *stroke(QStringLiteral("s"), 1);
    wide.baseWidth = 80; // the widest the tools draw
    // Starts the controller from an empty page without a load from the database.
    controller.setLoadedContent({}, {}, {});
    controller.recordInkEdit(InkEdit{{std::make_shared<const InkStroke>(wide)}, {}, {}, {}, {}, {}});
    await(controller.waitForSaves());

    // Each round scales the stroke as far as the largest page allows; a reopen reads back what
    // was written every time, up to where it stops growing.
    double written = 80;
    for (int round = 0; round < 6; ++round) {
        // Strokes are shared as const, so a scaled one is a new object. The selection is therefore
        // taken afresh from the controller's current list in each round.
        controller.setSelection(controller.strokes(), {}, {});
        scaleSelection(controller, QSizeF(kMaxPageSide, kMaxPageSide), 10);
        // The scaling becomes a recorded change only with this commit, so the wait for saves comes
        // after it and before the read below.
        commitSelectionDrag(controller);
        await(controller.waitForSaves());
        ASSERT_EQ(controller.strokes().size(), 1u);
        written = controller.strokes()[0]->baseWidth;
        EXPECT_LE(written, kMaxStrokeWidth) << round;
        const auto reopened = strokes();
        ASSERT_EQ(reopened.size(), 1u);
        // If loading capped widths lower than scaling does, the stroke would come back thinner
        // than it was left; equality in every round rules that out.
        EXPECT_EQ(reopened[0]->baseWidth, written) << round;
    }
    // Without this lower bound the loop would also pass if the scaling did nothing and the width
    // stayed at 80.
    EXPECT_GE(written, 800) << "the stroke grew well past the tools' widths";
    controller.dispose();
    // Lets saves still under way finish before the controller and the settings it was given go out
    // of scope.
    await(controller.waitForSaves());
}

// One row of each kind whose column does not read, beside good ones.
TEST_F(PageContentTest, RowsThatDoNotReadAreLeftOutOneByOneAndCounted)
{
    addStrokeRow(QStringLiteral("before"), 1, blob(1, 1));
    // The points are valid and the z index is text that is no number, so the fault lies in reading
    // a column and not in decoding the points.
    exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points, pen_type, "
                        "line_style) VALUES ('bad', 'p', 'abc', 'pen', 1, 2, ?, 'fountain', 'solid')"),
         {blob(1, 1)});
    addStrokeRow(QStringLiteral("after"), 3, blob(1, 1));
    // One statement inserts a bad and a good row. The text 'left' stands where x should be a
    // number, and only that row may be lost.
    exec(QStringLiteral("INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb, bold) "
                        "VALUES ('t-bad', 'p', 'left', 5, 100, 'x', 'sans', 18, 0, 0), "
                        "('t', 'p', 0, 10, 100, 'kept', 'sans', 18, 0, 0)"));
    exec(QStringLiteral("INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) "
                        "VALUES ('i-bad', 'p', 'a', 0, 0, 'wide', 10, 1), ('i', 'p', 'a', 0, 0, 10, 10, 2)"));

    // The same counter goes through all three loads, so it adds up: one stroke, one text box and
    // one image make 3.
    auto unread = std::make_shared<UnreadRows>();
    const auto loaded = await(store->loadPageStrokes(QStringLiteral("p"), unread));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0]->id, QStringLiteral("before"));
    EXPECT_EQ(loaded[1]->id, QStringLiteral("after"));
    const auto boxes = await(store->loadPageTextBoxes(QStringLiteral("p"), unread));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->body, QStringLiteral("kept"));
    const auto images = await(store->loadPageImages(QStringLiteral("p"), unread));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->id, QStringLiteral("i"));
    EXPECT_EQ(unread->count, 3);
    EXPECT_TRUE(unread->first);
    EXPECT_EQ(count(QStringLiteral("strokes")), 3) << "rows left out stay stored";
}

TEST_F(PageContentTest, APageWithUnreadableRowsShowsTheRestTakesNewStrokesAndReportsOnce)
{
    addStrokeRow(QStringLiteral("good"), 1, blob(1, 1));
    // Two bad rows tell one report for the page from one report for each row.
    for (const char* id : {"bad1", "bad2"})
        exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points, "
                            "pen_type, line_style) VALUES (?, 'p', 'abc', 'pen', 1, 2, ?, 'fountain', 'solid')"),
             {QString::fromLatin1(id), blob(1, 1)});
    testing::RecordingErrorReporter reporter;
    InkToolSettings settings;
    auto controller = std::make_shared<InkCanvasController>(
        QStringLiteral("p"), store, settings, [] {}, [](std::exception_ptr) { ADD_FAILURE() << "a save failed"; });
    // The loader gets a copy of the reporter. The checks below still see its reports, because the
    // copy shares the same list through a pointer.
    await(loadPageIntoController(store, controller, std::make_shared<testing::RecordingErrorReporter>(reporter)));
    ASSERT_TRUE(controller->loaded());
    ASSERT_EQ(controller->strokes().size(), 1u);
    EXPECT_EQ(controller->strokes()[0]->id, QStringLiteral("good"));
    ASSERT_EQ(reporter.reports->size(), 1);
    // Only the start is compared: the kind of report, the page and the number of rows left out.
    // What follows may vary.
    EXPECT_TRUE(reporter.reports->at(0).startsWith(QStringLiteral("page_rows_unreadable: page p: 2 ")))
        << reporter.reports->at(0).toStdString();

    controller->recordInkEdit(InkEdit{{stroke(QStringLiteral("new"), 9)}, {}, {}, {}, {}, {}});
    await(controller->waitForSaves());
    // One good row, two unreadable ones and the new one make 4. Saving an edit must write just the
    // change: rewriting the page from the controller's strokes would delete the rows it never
    // loaded.
    EXPECT_EQ(count(QStringLiteral("strokes")), 4);
    EXPECT_EQ(count(QStringLiteral("strokes"), QStringLiteral("id = 'new'")), 1);
}

TEST_F(PageContentTest, TextBoxesLoadTopToBottomWithUnknownFontsAsSans)
{
    // The lower box is inserted first, so the expected order can only come from y. The font
    // "comic" is not a known one and has to fall back to sans without losing the box.
    for (const auto& [id, y, font] : {std::tuple{"low", 300.0, "mono"}, std::tuple{"high", 10.0, "comic"}})
        exec(
            QStringLiteral("INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb, bold) "
                           "VALUES (?, 'p', 0, ?, 100, 'b', ?, 18, 0, 0)"),
            {QString::fromUtf8(id), y, QString::fromUtf8(font)});
    const auto boxes = await(store->loadPageTextBoxes(QStringLiteral("p")));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->id, QStringLiteral("high"));
    EXPECT_EQ(boxes[0]->font, InkTextFont::sans);
    EXPECT_EQ(boxes[1]->font, InkTextFont::mono);
}

TEST_F(PageContentTest, ControllerLoadsUnlessDisposedFirst)
{
    addStrokeRow(QStringLiteral("s"), 1, blob(1, 0));
    InkToolSettings settings;
    auto controller = std::make_shared<InkCanvasController>(
        QStringLiteral("p"), store, settings, [] {}, [](std::exception_ptr) {});
    int notified = 0;
    // The listener is added before the load, so it counts the load's own notification, which has
    // to be exactly one.
    controller->addListener([&] { ++notified; });
    await(loadPageIntoController(store, controller));
    EXPECT_TRUE(controller->loaded());
    EXPECT_EQ(notified, 1);

    auto disposed = std::make_shared<InkCanvasController>(
        QStringLiteral("p"), store, settings, [] {}, [](std::exception_ptr) {});
    int disposedNotified = 0;
    disposed->addListener([&] { ++disposedNotified; });
    // The load is requested but not awaited, so the controller is disposed while the result is
    // still to be delivered. Awaiting afterwards checks that the load still completes, without
    // filling the controller or calling its listener.
    auto load = loadPageIntoController(store, disposed);
    disposed->dispose();
    await(std::move(load));
    EXPECT_FALSE(disposed->loaded());
    EXPECT_EQ(disposedNotified, 0);
}

TEST_F(PageContentTest, NotebookPagesTextsAndPagesNeedingReading)
{
    // "p" (ruled, index 0) has only a photo; insertion order differs from page order.
    addPage(QStringLiteral("pdfBlank"), 3, QStringLiteral("pdf"));
    addPage(QStringLiteral("pdfText"), 2, QStringLiteral("pdf"));
    // An unknown background name must still give a page, which is then read as blank.
    addPage(QStringLiteral("inked"), 1, QStringLiteral("no such template"));
    exec(QStringLiteral(
        "INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES ('a', 'image', 'assets/a.jpg', 1, 0)"));
    exec(QStringLiteral("INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) "
                        "VALUES ('i', 'p', 'a', 0, 0, 10, 10, 0)"));
    // The stroke has no points, yet its page is expected among those that need reading.
    exec(QStringLiteral("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points, pen_type, "
                        "line_style) VALUES ('s', 'inked', 0, 'pen', 1, 2, ?, 'fountain', 'solid')"),
         {blob(1, 0)});
    // Both PDF pages have a stored text, but that of "pdfBlank" is only white space, which counts
    // as no text.
    exec(QStringLiteral(
        "INSERT INTO pdf_page_texts (page_id, body) VALUES ('pdfText', ' Testo '), ('pdfBlank', ' \n ')"));

    // Pages come back by index, not by insertion: "p", "inked", "pdfText", "pdfBlank".
    const auto pages = await(loadNotebookPages(db, QStringLiteral("n")));
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[1].id, QStringLiteral("inked"));
    EXPECT_EQ(pages[1].background, PageBackground::blank);
    EXPECT_EQ(pages[3].background, PageBackground::pdf);

    auto texts = std::make_shared<PdfPageTextStore>(db);
    const auto map = await(loadPdfPageTexts(texts, QStringLiteral("n")));
    // The white-space text is dropped from the map, while the one that is kept retains its outer
    // spaces.
    EXPECT_EQ(map.size(), 1);
    EXPECT_EQ(map.value(QStringLiteral("pdfText")), QStringLiteral(" Testo "));

    const auto needing = await(pagesNeedingReading({db, store, texts}, QStringLiteral("n")));
    QStringList ids;
    for (const auto& page : needing)
        ids << page.id;
    // "inked" is listed for its stroke and "pdfBlank" because its PDF text is blank. "p" has only
    // a photo and "pdfText" already has a text, so neither is. The order is again that of the
    // pages.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("inked"), QStringLiteral("pdfBlank")}));
    // A notebook that does not exist gives an empty list and no error.
    EXPECT_TRUE(await(pagesNeedingReading({db, store, texts}, QStringLiteral("none"))).empty());
    EXPECT_STREQ(PageReadException(PageReadFailure::offline).what(), "PageReadException(PageReadFailure.offline)");
}

} // namespace
} // namespace brivane
