// The notebook screen over a real database: which page a pane shows after adding and deleting
// pages, the strip or the page bar by the pane's width, the split of two notebooks, what closing
// a pane writes before the version snapshot, what a template change removes, and the document
// that goes with the last page showing it.

#include "app/base/app_state.h"
#include "app/base/error_reporting.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/core/tests/database_fixture.h"
#include "app/editor/pane/split_view_divider.h"
#include "app/editor/screen/editor_pane_ports.h"
#include "app/editor/screen/notebook_editor_pane.h"
#include "app/editor/screen/notebook_screen.h"
#include "app/editor/screen/tests/editing_steps.h"
#include "app/editor/wiring/notebook_view_wiring.h"
#include "app/ink/canvas/ink_canvas.h"
#include "app/ink/canvas/text_box_editor.h"
#include "app/ink/ink_canvas_controller.h"
#include "app/ink/playback_binding.h"
#include "app/l10n/app_texts_lookup.h"
#include "app/l10n/app_texts_scope.h"
#include "app/library/gzip_codec.h"
#include "app/library/notebook_versions.h"
#include "app/notebook/asset_store.h"
#include "app/notebook/page_content_store.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"
#include "platform/widgets/card_dialog.h"
#include "platform/widgets/themed_button.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

// Presses the filled button of the first dialog that shows one.
void confirmWhenAsked(int attemptsLeft = 2000)
{
    // The timer only arms the look and returns, so this is called before the action that opens the
    // dialog. The event loop that the action's wait turns then runs the look. Each look arms at
    // most one more, a millisecond later.
    QTimer::singleShot(1, [attemptsLeft] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<CardDialog*>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            for (auto* button : dialog->findChildren<ThemedButton*>())
                if (button->kind() == ThemedButton::Kind::filled && button->isVisible()) {
                    // The return ends the chain of looks, so one call answers one dialog. A test
                    // that deletes two pages calls this twice.
                    button->click();
                    return;
                }
        }
        // When the attempts run out the chain stops without a word; a dialog that appears later
        // stays open.
        if (attemptsLeft > 0)
            confirmWhenAsked(attemptsLeft - 1);
    });
}

// Panes and screens are children of the window but hold pointers to the scope, the settings and
// the pane state. Those members are destroyed before the window, so TearDown deletes the widgets
// itself instead of leaving them to their parent.
class NotebookScreenTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first: adding notebooks and filling the overrides both need its
        // database.
        DatabaseTest::SetUp();
        root = folder.path() + QStringLiteral("/data");
        QDir().mkpath(root);
        // Gives pages n-p1 to n-p5 at indexes 0 to 4, and m-p1 and m-p2 at 0 and 1. The tests
        // count on these ids and on the index being one less than the number in the id.
        addNotebook("n", "Physics", 5);
        addNotebook("m", "History", 2);
        window.resize(1200, 860);
        installAppTexts(&window, std::shared_ptr<const AppLocalizations>(lookupAppTexts(QStringLiteral("en"))));
        // A child widget counts as visible only when its window is shown too, and several tests
        // check visibility or look for a visible button.
        window.show();
        // Whatever is opened with this scope reads the test's database, keeps its files under
        // root, reports errors to the recording reporter and has its preferences in the temporary
        // folder.
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            assetStoreProvider.overrideWithValue(std::make_shared<AssetStore>(db, root)),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(
                std::make_shared<JsonFilePreferences>(folder.path() + QStringLiteral("/preferences.json")))),
            // Changes of other members of a shared notebook, sent by the test.
            remotePageChangesProvider.overrideWithValue(
                Stream<RemotePageChange>([sinks = remoteSinks](StreamSink<RemotePageChange> sink) {
                    // Each listener leaves its sink here. The empty function returned as the
                    // cancel action takes nothing out again, so a sink stays in the list after its
                    // listener has gone.
                    sinks->push_back(sink);
                    return std::function<void()>{};
                })),
        };
        scope = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    void TearDown() override
    {
        // Both are guarded pointers: if the test has already deleted the widget they are null, and
        // deleting null does nothing.
        delete screen;
        delete paneWidget;
        // Goes only after the pane, which was given a raw pointer to it.
        paneState.reset();
        // The closing panes finish writing before the database goes.
        for (int i = 0; i < 50; ++i)
            testing::drainEvents();
        // The scope outlives the draining above because it holds the stores that the last writes
        // go through.
        scope.reset();
        DatabaseTest::TearDown();
    }

    // Inserts the rows directly, without going through the app's own code. Page ids count from 1
    // and page_index from 0: the first page of "n" is n-p1 at index 0. Each page is ruled and 595
    // by 842 in size.
    void addNotebook(const char* id, const char* title, int pages)
    {
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES (?, ?, 0, 0)"),
             {QString::fromLatin1(id), QString::fromLatin1(title)});
        for (int i = 0; i < pages; ++i)
            exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background, width, height) "
                                "VALUES (?, ?, ?, 'ruled', 595, 842)"),
                 {QStringLiteral("%1-p%2").arg(QLatin1String(id)).arg(i + 1), QString::fromLatin1(id), i});
    }

    // Opens a whole screen and returns once its first pane has a canvas. The page may still be
    // loading then, so a test that edits waits for loaded() as well. The wait uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    NotebookScreen* openScreen(const QString& notebookId, QSize size = QSize(1200, 860))
    {
        window.resize(size);
        screen = new NotebookScreen(*scope, NotebookScreenConfig{notebookId, std::nullopt, std::nullopt}, &window);
        screen->setGeometry(QRect(QPoint(0, 0), size));
        screen->show();
        EXPECT_TRUE(spinUntil([&] { return screen->pane(0) && screen->pane(0)->canvas(); }));
        return screen;
    }

    // Opens a single pane without a screen around it, so the fixture supplies the settings and the
    // pane state. The page is a zero-based index: 2 opens n-p3. Call it once per test, since a
    // second call would destroy the state the first pane still points to.
    NotebookEditorPane* openPane(const QString& notebookId, int width, std::optional<int> page = std::nullopt)
    {
        paneState = std::make_unique<NotebookPaneState>(notebookId);
        NotebookEditorPaneConfig config;
        config.scope = scope.get();
        config.notebookId = notebookId;
        config.settings = &settings;
        config.paneState = paneState.get();
        config.initialPage = page;
        // The config carries plain pointers to the scope, the settings and the state, so the
        // fixture keeps ownership and must keep them alive as long as the pane.
        auto* pane = new NotebookEditorPane(std::move(config), &window);
        paneWidget = pane;
        pane->setGeometry(0, 0, width, 800);
        pane->show();
        EXPECT_TRUE(spinUntil([&] { return pane->canvas() && pane->controller(); }));
        return pane;
    }

    // Only announces that the page changed; it carries no content. The test writes the new content
    // to the database first, so that a reload has something to find.
    void sendRemoteChange(const QString& notebookId, const QString& pageId)
    {
        for (const StreamSink<RemotePageChange>& sink : *remoteSinks)
            sink.add(RemotePageChange{notebookId, {pageId}});
    }

    // Shared with the stream's callback, which holds its own copy of the pointer, so sinks added
    // later are seen here.
    std::shared_ptr<std::vector<StreamSink<RemotePageChange>>> remoteSinks =
        std::make_shared<std::vector<StreamSink<RemotePageChange>>>();
    QString root;
    QWidget window;
    std::shared_ptr<testing::RecordingErrorReporter> reporter = std::make_shared<testing::RecordingErrorReporter>();
    std::unique_ptr<ProviderContainer> scope;
    InkToolSettings settings;
    std::unique_ptr<NotebookPaneState> paneState;
    // Guarded pointers become null when the widget is deleted, which lets a test close its pane or
    // screen early.
    QPointer<NotebookScreen> screen;
    QPointer<QWidget> paneWidget;
};

// Indexes are zero-based. Starting at n-p3 (index 2), the new page takes index 3 and moves n-p4 to
// 4 and n-p5 to 5. Deleting index 5 then leaves 4 as the last page, which is n-p4 again.
TEST_F(NotebookScreenTest, AddingAfterThePageShowsTheNewPageAndDeletingTheLastShowsTheOneBefore)
{
    NotebookEditorPane* pane = openPane("n", 900, 2);
    ASSERT_TRUE(spinUntil([&] { return pane->ready() && pane->pages().size() == 5; }));
    EXPECT_EQ(pane->shownPage(), 2);

    await(pane->addPageAfterShown(std::nullopt));
    // The controller is part of the wait because it is used below, and it is fetched from the pane
    // anew after each page change instead of being kept.
    ASSERT_TRUE(spinUntil([&] { return pane->pages().size() == 6 && pane->controller(); }));
    EXPECT_EQ(pane->shownPage(), 3);
    const QString shownId = pane->currentPage()->id;
    EXPECT_FALSE(shownId.startsWith(QStringLiteral("n-p"))); // the new page, not the old page 4
    EXPECT_EQ(pane->pages()[4].id, QStringLiteral("n-p4"));
    EXPECT_EQ(pane->controller()->pageId(), shownId);

    pane->setCurrentPage(5);
    ASSERT_TRUE(
        spinUntil([&] { return pane->controller() && pane->controller()->pageId() == QStringLiteral("n-p5"); }));
    // Armed before the delete, because the await below does not end until the dialog is answered.
    confirmWhenAsked();
    await(pane->deleteShownPage());
    ASSERT_TRUE(spinUntil([&] { return pane->pages().size() == 5; }));
    EXPECT_EQ(pane->shownPage(), 4);
    EXPECT_EQ(pane->currentPage()->id, QStringLiteral("n-p4"));
}

// Two pages show pages of one PDF: deleting the first keeps the document, deleting the second,
// its last user, removes the asset's row and its file.
TEST_F(NotebookScreenTest, DeletingTheLastPageThatShowsADocumentRemovesTheDocument)
{
    // Opening a file for writing does not create its folder. The path is the asset's relative_path
    // below, taken from root, which is also the asset store's folder.
    QDir().mkpath(root + QStringLiteral("/assets"));
    QFile file(root + QStringLiteral("/assets/doc.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    file.close();
    // The byte size matches the eight characters written to the file.
    exec(QStringLiteral("INSERT INTO assets (id, kind, relative_path, byte_size, created_at) "
                        "VALUES ('doc', 'pdf', 'assets/doc.pdf', 8, 0)"));
    // Gives m-p1 document page 0 and m-p2 document page 1. It runs before m-p0 is inserted, so
    // that page stays ruled and does not count as a user of the document.
    exec(QStringLiteral("UPDATE pages SET background = 'pdf', background_asset_id = 'doc', background_page_number = "
                        "page_index WHERE notebook_id = 'm'"));
    // Despite its id this is the last page, at index 2. It keeps the notebook from running out of
    // pages when the two PDF pages are deleted.
    exec(
        QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('m-p0', 'm', 2, 'ruled')"));

    NotebookEditorPane* pane = openPane("m", 900, 0);
    ASSERT_TRUE(spinUntil([&] { return pane->ready() && pane->pages().size() == 3; }));
    confirmWhenAsked();
    await(pane->deleteShownPage());
    ASSERT_TRUE(spinUntil([&] { return pane->pages().size() == 2 && pane->controller(); }));
    // There is no event to wait for when nothing should happen, so the loop gives a mistaken
    // removal time to show before the checks that the asset is still there.
    for (int i = 0; i < 20; ++i)
        testing::drainEvents();
    EXPECT_EQ(count(QStringLiteral("assets")), 1);
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/assets/doc.pdf")));

    // With index 0 deleted, m-p2 has moved up to it. This stops the test if another page is shown,
    // since deleting that one would say nothing about the document.
    ASSERT_EQ(pane->currentPage()->id, QStringLiteral("m-p2"));
    confirmWhenAsked();
    await(pane->deleteShownPage());
    // The row is waited for, not checked at once, because the clean-up need not be over when the
    // delete call is.
    EXPECT_TRUE(spinUntil([&] { return count(QStringLiteral("assets")) == 0; }));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/assets/doc.pdf")));
    // Looks only at reports with these words, so an unrelated report does not fail the test.
    EXPECT_TRUE(reporter->reports->filter(QStringLiteral("unused asset")).isEmpty());
}

// Pins the limit between the two layouts: 559 is the widest pane with the page bar, and 560 the
// narrowest with the strip.
TEST_F(NotebookScreenTest, ANarrowPaneShowsThePageBarAndAWideOneTheSideStrip)
{
    NotebookEditorPane* pane = openPane("n", 559);
    ASSERT_TRUE(spinUntil([&] { return pane->ready() && pane->pageBarShown(); }));
    EXPECT_FALSE(pane->sideStripShown());
    // Resizing a visible widget delivers the resize event before the call returns, so the two
    // checks below need no wait: the switch has to happen while that event is handled.
    pane->resize(560, 800);
    EXPECT_TRUE(pane->sideStripShown());
    EXPECT_FALSE(pane->pageBarShown());
}

TEST_F(NotebookScreenTest, TwoNotebooksSitSideBySideWhenWideAndStackWhenTall)
{
    NotebookScreen* s = openScreen("n", QSize(1200, 860));
    s->openSideBySide("m");
    ASSERT_TRUE(spinUntil([&] { return s->pane(1) && s->pane(1)->canvas(); }));
    EXPECT_EQ(s->activePane(), 1);
    EXPECT_TRUE(s->sideBySide());
    // right() is the last column inside the pane, so a strict comparison means that the panes
    // share no column.
    EXPECT_LT(s->pane(0)->geometry().right(), s->pane(1)->geometry().left());
    ASSERT_NE(s->divider(), nullptr);

    // Asks for more than the limit. At 0.8 the second pane keeps a fifth of 1200, which is 240,
    // and the check for 239 leaves one pixel of slack.
    s->setSplitFraction(0.95);
    EXPECT_LE(s->splitFraction(), 0.8);
    EXPECT_GE(s->pane(1)->width(), 239);

    // Taller than wide, so the same two panes are now stacked and the split applies to their
    // heights. The window has no layout, so resizing the screen alone is enough.
    s->resize(700, 1000);
    ASSERT_TRUE(spinUntil([&] { return !s->sideBySide(); }));
    EXPECT_LT(s->pane(0)->geometry().bottom(), s->pane(1)->geometry().top());
    s->setSplitFraction(0.02);
    EXPECT_GE(s->splitFraction(), 0.2);

    // Opening a notebook already shown changes nothing; closing the first keeps the second.
    s->openSideBySide("n");
    EXPECT_EQ(s->openNotebooks().size(), 2);
    // "m" moves from index 1 to 0 and the active index has to follow it. The fraction, near its
    // lower limit after the drag to 0.02, returns to one half for the next split.
    s->closePane(0);
    EXPECT_EQ(s->openNotebooks(), QStringList{QStringLiteral("m")});
    EXPECT_EQ(s->activePane(), 0);
    EXPECT_DOUBLE_EQ(s->splitFraction(), 0.5);
}

// Works on the database alone, with no pane open. Both n-p1 and n-p2 have text rows, so the test
// also sees whether a neighbour's text is left in place.
TEST_F(NotebookScreenTest, ATemplateChangeRemovesTheTextOfTheFormerPdfPage)
{
    exec(QStringLiteral("INSERT INTO assets (id, kind, relative_path, byte_size, created_at) "
                        "VALUES ('a', 'pdf', 'assets/a.pdf', 10, 0)"));
    exec(QStringLiteral("UPDATE pages SET background = 'pdf', background_asset_id = 'a', background_page_number = 2 "
                        "WHERE id = 'n-p1'"));
    exec(QStringLiteral("INSERT INTO pdf_page_texts (page_id, body) VALUES ('n-p1', 'Newton'), ('n-p2', 'Kepler')"));
    await(setPageBackground(db, QStringLiteral("n-p1"), PageBackground::grid));
    // Joins the three columns into one string to check them together. IFNULL turns a missing value
    // into a dash; without it one NULL would make the whole result NULL.
    EXPECT_EQ(scalar(QStringLiteral("SELECT background || '|' || IFNULL(background_asset_id, '-') || '|' || "
                                    "IFNULL(background_page_number, '-') FROM pages WHERE id = 'n-p1'"))
                  .toText(),
              QStringLiteral("grid|-|-"));
    // The two counts belong together: one row is left, and it is the one of n-p2, so the row of
    // n-p1 is gone.
    EXPECT_EQ(count(QStringLiteral("pdf_page_texts")), 1);
    EXPECT_EQ(count(QStringLiteral("pdf_page_texts"), QStringLiteral("page_id = 'n-p2'")), 1);
}

TEST_F(NotebookScreenTest, ClosingAPaneWritesTheTextBeingTypedBeforeTheSnapshot)
{
    NotebookEditorPane* pane = openPane("n", 900);
    InkCanvasController* controller = pane->controller();
    ASSERT_TRUE(spinUntil([&] { return controller->loaded(); }));
    // A stroke saved in this visit, then a text box still being typed.
    controller->recordInkEdit(testing::strokeEdit(controller->pageId(), QStringLiteral("s1")));
    // Leaves box t1 open in the editor with its text not yet saved; only the closing of the pane
    // can bring that text to the database.
    testing::startTypingMomentum(*controller);

    // The destructor starts the last writes but does not wait for them, hence the wait for the
    // version row. The controller belongs to the closed pane and must not be used from here on.
    delete pane;
    ASSERT_TRUE(spinUntil([&] { return count(QStringLiteral("notebook_versions")) == 1; }));
    // Needs no wait of its own: the text has to be stored before the snapshot, and the snapshot is
    // already there.
    EXPECT_EQ(scalar(QStringLiteral("SELECT body FROM page_texts WHERE id = 't1'")).toText(),
              QStringLiteral("Momentum is conserved"));
    // The snapshot holds the typed text: it was taken after the text reached the database.
    const QString snapshot = QString::fromUtf8(gzipDecompress(
        await(db->customSelect(QStringLiteral("SELECT data FROM notebook_versions WHERE notebook_id = 'n'"), SqlArgs{}))
            .at(0, 0)
            .toBytes()));
    EXPECT_TRUE(snapshot.contains(QStringLiteral("Momentum is conserved")));
}

// The app closing normally: the window's close finishes the box being typed, and the quit holds
// the process until the box and the snapshot are written, since nothing queued runs after it.
TEST_F(NotebookScreenTest, ClosingTheWindowFinishesTheTypedBoxAndTheQuitWaitsForItsSave)
{
    NotebookScreen* shown = openScreen("n");
    InkCanvasController* controller = shown->pane(0)->controller();
    ASSERT_TRUE(spinUntil([&] { return controller->loaded(); }));
    PageTextBox box;
    box.id = QStringLiteral("t1");
    box.pageId = controller->pageId();
    box.x = 50;
    box.y = 60;
    box.width = 200;
    // The screen has tool settings of its own; the fixture's settings reach only panes made by
    // openPane.
    shown->toolSettings().setCurrentTool(InkTool::text);
    controller->beginTextEdit(box, std::nullopt);
    // The editor widget appears some time after the edit begins, and the key clicks need its
    // field.
    ASSERT_TRUE(spinUntil([&] { return shown->pane(0)->canvas()->textEditor() != nullptr; }));
    QTest::keyClicks(shown->pane(0)->canvas()->textEditor()->field(), "Last words");

    // Sending the event directly runs its handlers before the call returns, but neither hides nor
    // deletes the window. The screen is therefore still there for the checks and for the quit
    // below.
    QCloseEvent close;
    QApplication::sendEvent(&window, &close);
    // No event loop has turned since the close event, so the box must have been finished while
    // that event was handled, as one undo step.
    EXPECT_FALSE(controller->editedTextBox());
    EXPECT_EQ(controller->undoStack().size(), 1u);

    // The signal is private to QCoreApplication and cannot be emitted from here, so it is invoked
    // by name. The direct connection runs it inside this call, and the test process itself does
    // not quit.
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    // Written before the signal returned, without the test turning the event loop.
    EXPECT_EQ(count(QStringLiteral("page_texts"), QStringLiteral("body = 'Last words'")), 1);
    EXPECT_EQ(count(QStringLiteral("notebook_versions")), 1);
}

} // namespace
} // namespace brivane

namespace brivane {
namespace {

TEST_F(NotebookScreenTest, AStrokeSavedOnThePageShowsOnItsCanvas)
{
    // The canvas is made before the screen's first layout gives the pane its size.
    NotebookEditorPane* pane = openPane("n", 0);
    InkCanvasController* controller = pane->controller();
    ASSERT_TRUE(spinUntil([&] { return controller->loaded(); }));
    // The real size comes only after the page has loaded, so the viewport has to be worked out
    // again from the zero width it began with.
    pane->resize(900, 800);
    // One translucent and one opaque stroke, since the two may be painted in different ways. They
    // lie 100 units apart, so neither colours the point where the other is measured.
    for (InkTool tool : {InkTool::highlighter, InkTool::pen}) {
        InkStroke stroke;
        stroke.id = QStringLiteral("s-%1").arg(int(tool));
        stroke.pageId = controller->pageId();
        stroke.tool = tool;
        // The colours are ARGB. The pen is opaque with red 0x1E, which is 30. The highlighter is
        // yellow with an alpha of 0x80, about one half.
        stroke.colorArgb = tool == InkTool::pen ? 0xFF1E4FD8 : 0x80FFFF00;
        stroke.baseWidth = 14;
        const double y = tool == InkTool::pen ? 300 : 200;
        stroke.points = {InkPoint{100, y, 0.5, 0}, InkPoint{300, y, 0.5, 16}};
        // Only the first list, the added strokes, is filled.
        controller->recordInkEdit(InkEdit{{std::make_shared<const InkStroke>(stroke)}, {}, {}, {}, {}, {}});
    }
    testing::drainEvents();
    // The pane as a whole: nothing laid over the canvas hides the ink.
    InkCanvas* canvas = pane->canvas();
    const QImage shown = pane->grab().toImage();
    const InkViewport& viewport = paneState->viewport();
    // The viewport gives positions within the canvas, while the image covers the whole pane, so
    // the canvas's offset is added to each point.
    const QPoint origin = canvas->mapTo(pane, QPoint(0, 0));
    const QColor highlighter = shown.pixelColor(viewport.pageToView(QPointF(200, 200)).toPoint() + origin);
    const QColor pen = shown.pixelColor(viewport.pageToView(QPointF(200, 300)).toPoint() + origin);
    // On white paper half-transparent yellow gives a blue of about 127 and leaves red at 255, so
    // blue under 160 with red over 200 means tinted paper. The pen's red of 30 is well under 120,
    // which bare light paper would exceed.
    EXPECT_LT(highlighter.blue(), 160) << highlighter.name().toStdString();
    EXPECT_GT(highlighter.red(), 200) << highlighter.name().toStdString();
    EXPECT_LT(pen.red(), 120) << pen.name().toStdString();
}

} // namespace
} // namespace brivane

namespace brivane {
namespace {

// Delivers the event straight to the widget and returns once it has been handled. The buttons are
// those held after the event: the left one for a press or a move, none for a release. A move names
// no button as its cause, as Qt expects.
void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A level stroke from x 100 to 500 at y 200 is crossed by an upright drag at x 300. The cut leaves
// a left and a right piece, both under new ids.
TEST_F(NotebookScreenTest, AMouseEraserDragCutsTheStrokeAndSavesTheCut)
{
    settings.applyInputSetup(InputSetup::keyboard); // the mouse writes and erases
    NotebookEditorPane* pane = openPane("n", 900);
    InkCanvasController* controller = pane->controller();
    ASSERT_TRUE(spinUntil([&] { return controller->loaded(); }));
    InkStroke stroke;
    stroke.id = QStringLiteral("long");
    stroke.pageId = controller->pageId();
    stroke.tool = InkTool::highlighter;
    stroke.colorArgb = 0x80FFFF00;
    stroke.baseWidth = 14;
    stroke.points = {InkPoint{100, 200, 0.5, 0}, InkPoint{500, 200, 0.5, 16}};
    controller->recordInkEdit(InkEdit{{std::make_shared<const InkStroke>(stroke)}, {}, {}, {}, {}, {}});
    // The row "long" has to be in the database before the drag; otherwise its absence at the end
    // would not show that the cut removed it.
    await(controller->waitForSaves());
    settings.setCurrentTool(InkTool::eraser);

    InkCanvas* canvas = pane->canvas();
    const InkViewport& viewport = paneState->viewport();
    // Points are given in page units and mapped through the viewport, so the drag crosses the
    // stroke at any zoom.
    sendMouse(canvas, QEvent::MouseButtonPress, viewport.pageToView(QPointF(300, 150)), Qt::LeftButton);
    // Ten moves, from 160 to 250 in steps of ten. The one at 200 lies exactly on the stroke's
    // middle line.
    for (int y = 160; y <= 250; y += 10)
        sendMouse(canvas, QEvent::MouseMove, viewport.pageToView(QPointF(300, y)), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, viewport.pageToView(QPointF(300, 250)), Qt::NoButton);

    EXPECT_EQ(controller->strokes().size(), 2u);
    // One entry is the stroke recorded above and the other the whole drag: ten moves make a single
    // undo step, not ten.
    ASSERT_EQ(controller->undoStack().size(), 2u);
    await(controller->waitForSaves());
    EXPECT_EQ(count(QStringLiteral("strokes")), 2);
    EXPECT_EQ(count(QStringLiteral("strokes"), QStringLiteral("id = 'long'")), 0);
}

} // namespace
} // namespace brivane

namespace brivane {
namespace {

TEST_F(NotebookScreenTest, StrokesShowInBothPanesOfTheSplit)
{
    NotebookScreen* s = openScreen("n", QSize(1200, 860));
    s->openSideBySide("m");
    ASSERT_TRUE(
        spinUntil([&] { return s->pane(1) && s->pane(1)->controller() && s->pane(1)->controller()->loaded(); }));
    // openScreen waited only for the canvas of the first pane, so its loading is awaited here
    // before a stroke is recorded.
    ASSERT_TRUE(spinUntil([&] { return s->pane(0)->controller() && s->pane(0)->controller()->loaded(); }));
    for (int i = 0; i < 2; ++i) {
        InkCanvasController* controller = s->pane(i)->controller();
        InkStroke stroke;
        stroke.id = QStringLiteral("s%1").arg(i);
        stroke.pageId = controller->pageId();
        stroke.tool = InkTool::pen;
        stroke.colorArgb = 0xFF1E4FD8;
        stroke.baseWidth = 14;
        stroke.points = {InkPoint{100, 300, 0.5, 0}, InkPoint{400, 300, 0.5, 16}};
        controller->recordInkEdit(InkEdit{{std::make_shared<const InkStroke>(stroke)}, {}, {}, {}, {}, {}});
    }
    testing::drainEvents();
    for (int i = 0; i < 2; ++i) {
        InkCanvas* canvas = s->pane(i)->canvas();
        // Each pane has its own viewport, so the point is mapped with the one its canvas uses. It
        // is the middle of the stroke, between x 100 and 400.
        const QPointF at = canvas->inputs().viewport->pageToView(QPointF(250, 300));
        // A window repaints only what changed: render just a small part around the stroke.
        QImage shown(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        // Magenta has full red, so a canvas that painted nothing would fail the check for red
        // under 120.
        shown.fill(Qt::magenta);
        // The part reaches 20 pixels to each side of the point, which puts the point at (20, 20)
        // once the part has moved to the corner of the image.
        const QRect part(at.toPoint() - QPoint(20, 20), QSize(40, 40));
        canvas->render(&shown, QPoint(), QRegion(part)); // the part lands at the target's corner
        const QColor pen = shown.pixelColor(QPoint(20, 20));
        EXPECT_LT(pen.red(), 120) << i << " " << pen.name().toStdString();
    }
}

} // namespace
} // namespace brivane

namespace brivane {
namespace {

TEST_F(NotebookScreenTest, AnotherMembersChangeWaitsUntilTheStrokeBeingDrawnIsFinished)
{
    settings.applyInputSetup(InputSetup::keyboard); // the mouse writes
    settings.setCurrentTool(InkTool::highlighter);
    NotebookEditorPane* pane = openPane("n", 900);
    InkCanvasController* controller = pane->controller();
    ASSERT_TRUE(spinUntil([&] { return controller->loaded(); }));
    const QString pageId = controller->pageId();
    // Someone else's stroke arrives in the database while the student is drawing.
    InkStroke theirs;
    theirs.id = QStringLiteral("remote");
    theirs.pageId = pageId;
    theirs.tool = InkTool::pen;
    theirs.colorArgb = 0xFF000000;
    theirs.baseWidth = 2;
    theirs.points = {InkPoint{10, 10, 0.5, 0}, InkPoint{60, 60, 0.5, 16}};
    // Written through the store and not the controller, which therefore cannot know of the stroke
    // until it reads the page again.
    await(scope->read(pageContentStoreProvider)
              ->persistPageChanges(pageId, InkEdit{{std::make_shared<const InkStroke>(theirs)}, {}, {}, {}, {}, {}}));

    InkCanvas* canvas = pane->canvas();
    const InkViewport& viewport = paneState->viewport();
    // Pressed and moved but not released: the stroke is still being drawn when the change is
    // announced.
    sendMouse(canvas, QEvent::MouseButtonPress, viewport.pageToView(QPointF(100, 400)), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, viewport.pageToView(QPointF(200, 400)), Qt::LeftButton);
    sendRemoteChange("n", pageId);
    // A reload is a few reads of the page; once the database has answered everything asked of
    // it since, one started now would have shown.
    settleDatabase();
    // Empty means both that the other stroke was not read and that the unfinished one does not
    // count yet.
    EXPECT_TRUE(controller->strokes().empty()) << "no reload under the pen";
    sendMouse(canvas, QEvent::MouseMove, viewport.pageToView(QPointF(300, 400)), Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, viewport.pageToView(QPointF(300, 400)), Qt::NoButton);
    // Once the stroke is done and saved, the page is read again with both strokes.
    ASSERT_TRUE(spinUntil([&] { return controller->strokes().size() == 2; }));
    // The single step is the student's own stroke. The reload brings the other member's stroke
    // without making it undoable, and keeps the step already there.
    EXPECT_EQ(controller->undoStack().size(), 1u);
}

TEST_F(NotebookScreenTest, AReplayShowsThePlayerBarOverTheScreensReplayState)
{
    addNotebook("n1", "Biology", 1);
    QString barRecording;
    PlaybackBinding* barReplay = nullptr;
    // A container on top of the fixture's: it replaces only the bar builder and takes the rest
    // from scope. The builder writes to local variables by reference, so the screen using it must
    // be gone before the test returns.
    ProviderContainer withBar(
        *scope,
        {replayAudioBarProvider.overrideWithValue(ReplayAudioBarBuilder(
            [&](ProviderContainer&, QString recordingId, PlaybackBinding& replay, QWidget* parent) -> QWidget* {
                barRecording = recordingId;
                barReplay = &replay;
                auto* bar = new QLabel(QStringLiteral("bar"), parent);
                bar->setObjectName(QStringLiteral("testReplayBar"));
                return bar;
            }))});
    window.resize(1200, 860);
    // Not stored in the fixture's screen pointer, so the test deletes it itself.
    auto* replaying = new NotebookScreen(
        withBar, NotebookScreenConfig{QStringLiteral("n1"), QStringLiteral("r1"), std::nullopt}, &window);
    replaying->setGeometry(0, 0, 1200, 860);
    replaying->show();
    ASSERT_TRUE(spinUntil([&] { return replaying->pane(0) && replaying->pane(0)->canvas(); }));
    EXPECT_EQ(barRecording, QStringLiteral("r1"));
    ASSERT_NE(barReplay, nullptr);
    EXPECT_EQ(barReplay->recordingId, QStringLiteral("r1"));
    auto* bar = replaying->findChild<QLabel*>(QStringLiteral("testReplayBar"));
    ASSERT_NE(bar, nullptr);
    // The builder never shows the label, so being visible with a height above zero means that the
    // screen gave it a place.
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->height(), 0);
    // Deleted and drained while withBar still exists, because the screen was opened with that
    // container and finishes its writes after closing.
    delete replaying;
    for (int i = 0; i < 50; ++i)
        testing::drainEvents();

    // A notebook opened without a replay has no bar.
    barRecording.clear();
    openScreen(QStringLiteral("n1"));
    EXPECT_TRUE(barRecording.isEmpty());
}

} // namespace
} // namespace brivane
