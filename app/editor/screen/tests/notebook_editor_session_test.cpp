// The editor session of one notebook over a real database and no widget: the page it shows after
// adding and deleting pages, on opening and on jumps, one controller per shown page, a failed
// save, and the closing chain (the text being typed, then the saves, then the snapshot).

#include "app/base/error_reporting.h"
#include "app/base/tests/fakes/recording_error_reporter.h"
#include "app/core/tests/database_fixture.h"
#include "app/editor/screen/notebook_editor_session.h"
#include "app/editor/screen/notebook_pane_state.h"
#include "app/editor/screen/tests/editing_steps.h"
#include "app/editor/wiring/notebook_view_wiring.h"
#include "app/ink/ink_canvas_controller.h"
#include "app/ink/ink_tool_settings.h"
#include "app/ink/playback_binding.h"
#include "app/library/gzip_codec.h"
#include "app/library/notebook_versions.h"
#include "app/library/open_notebook_views.h"
#include "app/notebook/asset_store.h"
#include "app/notebook/notebook_repository.h"
#include "app/pages/import/page_inserts.h"
#include "app/settings/preference_store_provider.h"
#include "platform/preferences/preferences_backend.h"
#include "platform/providers/provider_container.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;
using testing::strokeEdit;

// Gives each test a notebook "n" with five stored pages and a session without widgets. The pane
// state is declared before the session and therefore outlives it.
class NotebookEditorSessionTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        root = folder.path() + QStringLiteral("/data");
        QDir().mkpath(root);
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n', 'Physics', 0, 0)"));
        // Ids count from 1 and indices from 0, so index 2 is page "n-p3".
        for (int i = 0; i < 5; ++i)
            exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background, width, height) "
                                "VALUES (?, 'n', ?, 'ruled', 595, 842)"),
                 {QStringLiteral("n-p%1").arg(i + 1), i});
        // The reporter is shared with the test so it can read what was reported, and the
        // preferences go to a file in the test's own folder.
        std::vector<Override> overrides{
            appDatabaseProvider.overrideWithValue(db),
            assetStoreProvider.overrideWithValue(std::make_shared<AssetStore>(db, root)),
            errorReporterProvider.overrideWithValue(std::shared_ptr<const ErrorReporter>(reporter)),
            preferenceStoreProvider.overrideWithValue(std::make_shared<PreferenceStore>(
                std::make_shared<JsonFilePreferences>(folder.path() + QStringLiteral("/preferences.json")))),
        };
        scope = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    void TearDown() override
    {
        // The order matters: dropping the session starts its closing chain, which still needs the
        // providers and the database, so events are drained before the scope and then the database
        // go.
        session.reset();
        // The closing chain finishes writing before the database goes.
        for (int i = 0; i < 50; ++i)
            testing::drainEvents();
        scope.reset();
        DatabaseTest::TearDown();
    }

    // Returns once the five pages are listed and a controller exists, so it suits only the
    // notebook as SetUp left it. To open again, reset the session first: the assignment builds the
    // new session before it destroys the old one, and both would use the same pane state.
    NotebookEditorSession& open(std::optional<int> page, PlaybackBinding* playback = nullptr)
    {
        session = std::make_unique<NotebookEditorSession>(
            NotebookEditorSessionConfig{scope.get(), QStringLiteral("n"), &settings, &paneState, page, playback});
        session->saveFailed = [this] { ++saveFailures; };
        session->start();
        EXPECT_TRUE(spinUntil([&] { return session->pages().size() == 5 && session->controller(); }));
        return *session;
    }

    // The session shows `pageId` at `index` with a controller of that page, which the pane
    // state follows.
    ::testing::AssertionResult showsPage(int index, const QString& pageId)
    {
        // Only the controller is waited for, as a page turn may finish later; the index, the page
        // and the pane state must agree at that very moment.
        if (!spinUntil([&] { return session->controller() && session->controller()->pageId() == pageId; }))
            return ::testing::AssertionFailure() << "no controller of " << pageId.toStdString();
        if (session->shownPage() != index || !session->currentPage() || session->currentPage()->id != pageId)
            return ::testing::AssertionFailure() << "shows " << session->shownPage();
        if (paneState.controller() != session->controller())
            return ::testing::AssertionFailure() << "the pane state follows another controller";
        return ::testing::AssertionSuccess();
    }

    QString root;
    std::shared_ptr<testing::RecordingErrorReporter> reporter = std::make_shared<testing::RecordingErrorReporter>();
    std::unique_ptr<ProviderContainer> scope;
    InkToolSettings settings;
    NotebookPaneState paneState{QStringLiteral("n")};
    PlaybackBinding playback;
    std::unique_ptr<NotebookEditorSession> session;
    int saveFailures = 0;
};

// One change of the page list and the page expected afterwards; start and shown are zero-based
// indices.
struct PageChoiceCase {
    const char* name;
    int start;
    bool add; // else delete the shown page
    int shown;
    const char* shownId; // none: the page just added
};
// Lets a failing case print its name instead of its raw bytes.
void PrintTo(const PageChoiceCase& c, std::ostream* out)
{
    *out << c.name;
}

class NotebookEditorSessionPageChoiceTest : public NotebookEditorSessionTest,
                                            public ::testing::WithParamInterface<PageChoiceCase> { };

TEST_P(NotebookEditorSessionPageChoiceTest, ShowsThePageTheChangeLeads)
{
    const PageChoiceCase& c = GetParam();
    NotebookEditorSession& s = open(c.start);
    // The change is made only when the session is ready and shows the starting page, so the result
    // comes from the change and not from the opening.
    ASSERT_TRUE(spinUntil([&] { return s.ready(); }));
    ASSERT_TRUE(showsPage(c.start, QStringLiteral("n-p%1").arg(c.start + 1)));
    QString expected = c.shownId ? QString::fromLatin1(c.shownId) : QString();
    if (c.add) {
        // The add flow asks for the new page's index once the page is stored, before the page
        // list has it; asking first makes that order certain.
        s.setCurrentPage(c.start + 1, true);
        const NotebookPage added = await(
            insertNotebookPage(scope->read(notebookRepositoryProvider), QStringLiteral("n"), c.start, std::nullopt));
        ASSERT_EQ(added.pageIndex, c.start + 1);
        // The id of an added page is made during the insert, so it can be filled in only here.
        expected = added.id;
        ASSERT_TRUE(spinUntil([&] { return s.pages().size() == 6; }));
    } else {
        // Deletes the page shown. Without index 1 the list reads n-p1, n-p3, n-p4, n-p5, so index
        // 1 now shows n-p3. Without index 4 the last index is 3, so n-p4 is shown.
        await(s.deletePage(s.currentPage()->id, c.start));
        ASSERT_TRUE(spinUntil([&] { return s.pages().size() == 4; }));
    }
    EXPECT_TRUE(showsPage(c.shown, expected));
}

INSTANTIATE_TEST_SUITE_P(AddAndDelete, NotebookEditorSessionPageChoiceTest,
                         ::testing::Values(PageChoiceCase{"AddAfterThirdOfFive", 2, true, 3, nullptr},
                                           // The index of the new page is past the end of the list the session knows.
                                           PageChoiceCase{"AddAfterTheLast", 4, true, 5, nullptr},
                                           PageChoiceCase{"DeleteAMiddlePage", 1, false, 1, "n-p3"},
                                           PageChoiceCase{"DeleteTheLast", 4, false, 3, "n-p4"},
                                           PageChoiceCase{"DeleteTheFirst", 0, false, 0, "n-p2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotebookEditorSessionTest, JumpsStayInsideTheNotebookAndEachPageGetsItsOwnController)
{
    NotebookEditorSession& s = open(0);
    ASSERT_TRUE(showsPage(0, QStringLiteral("n-p1")));
    // Ten steps from index 0 stop at the last page, index 4.
    s.stepPage(10);
    EXPECT_TRUE(showsPage(4, QStringLiteral("n-p5")));
    s.stepPage(-1);
    EXPECT_TRUE(showsPage(3, QStringLiteral("n-p4")));
    s.goToPageById(QStringLiteral("n-p2"));
    EXPECT_TRUE(showsPage(1, QStringLiteral("n-p2")));
    s.goToPageById(QStringLiteral("elsewhere")); // not in this notebook
    EXPECT_TRUE(showsPage(1, QStringLiteral("n-p2")));
    // An index below zero leads to the first page.
    s.setCurrentPage(-3);
    EXPECT_TRUE(showsPage(0, QStringLiteral("n-p1")));
    // Asking for the page shown keeps its controller and what it holds.
    const InkCanvasController* shown = s.controller();
    // The pointers are compared, so a new controller for the same page would fail here too.
    s.setCurrentPage(0);
    EXPECT_EQ(s.controller(), shown);
}

TEST_F(NotebookEditorSessionTest, OpensOnTheRememberedPageUnlessAPageIsAsked)
{
    struct Case {
        int stored;
        std::optional<int> asked;
        int shown;
    };
    // A stored page 3 is shown when no page is asked for, an asked page 1 wins over it, and a
    // stored 9, past the end of five pages, becomes the last index, 4.
    for (const Case& c : {Case{3, std::nullopt, 3}, Case{3, 1, 1}, Case{9, std::nullopt, 4}}) {
        SCOPED_TRACE(c.stored);
        NotebookViewState view;
        view.page = c.stored;
        // Written to the end before opening, so that the session finds it when it starts.
        await(scope->read(notebookViewStateStoreProvider)->write(QStringLiteral("n"), view));
        open(c.asked);
        EXPECT_TRUE(showsPage(c.shown, QStringLiteral("n-p%1").arg(c.shown + 1)));
        // Ends this visit completely before the next case stores its page and opens again.
        session.reset();
        for (int i = 0; i < 20; ++i)
            testing::drainEvents();
    }
}

TEST_F(NotebookEditorSessionTest, AFailedSaveIsReportedAndTold)
{
    // The trigger refuses every insert into strokes with its own message, which the test then
    // looks for in the report. Reading the page still works.
    exec(QStringLiteral(
        "CREATE TRIGGER no_strokes BEFORE INSERT ON strokes BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    NotebookEditorSession& s = open(0);
    InkCanvasController* controller = s.controller();
    ASSERT_TRUE(spinUntil([&] { return controller->loaded(); }));
    controller->recordInkEdit(strokeEdit(controller->pageId(), QStringLiteral("s1")));
    // The wait ends normally although the save failed; the failure shows in the callback and in
    // the report, once each for the one stroke.
    await(controller->waitForSaves());
    EXPECT_EQ(saveFailures, 1);
    EXPECT_EQ(reporter->reports->filter(QStringLiteral("disk full")).size(), 1);

    // Nothing was saved in this visit: closing takes no snapshot.
    session.reset();
    for (int i = 0; i < 20; ++i)
        testing::drainEvents();
    EXPECT_EQ(count(QStringLiteral("notebook_versions")), 0);
}

// A version restored while the notebook is open: the box being typed is written before the
// restore keeps the present content as a version, and the editor then shows the restored page
// with nothing to undo and writes nothing of the old content back.
TEST_F(NotebookEditorSessionTest, ARestoreWritesTheOpenBoxFirstThenShowsTheRestoredPage)
{
    // Taken before any edit, so restoring this version must bring back an empty page.
    const auto versions = scope->read(notebookVersionServiceProvider);
    const std::optional<NotebookVersionSummary> blank = await(versions->snapshotNotebook(QStringLiteral("n")));
    ASSERT_TRUE(blank);
    NotebookEditorSession& s = open(0);
    InkCanvasController* before = s.controller();
    ASSERT_TRUE(spinUntil([&] { return before->loaded(); }));
    before->recordInkEdit(strokeEdit(before->pageId(), QStringLiteral("s1")));
    PageTextBox box;
    box.id = QStringLiteral("t1");
    box.pageId = before->pageId();
    box.width = 200;
    box.body = QStringLiteral("Momentum");
    before->beginTextEdit(box, std::nullopt);
    before->setEditedTextBody(QStringLiteral("Momentum is conserved"));
    // The restore reaches open editors through this registry, so the session has to be counted
    // there first.
    ASSERT_EQ(scope->read(openNotebookViewsProvider)->count(QStringLiteral("n")), 1);

    await(restoreNotebookVersionInViews(*scope, QStringLiteral("n"), blank->id));
    // Leaves out the blank version, so the one row expected is the version the restore made of the
    // content present before it.
    const SqlRows kept = query(QStringLiteral("SELECT data FROM notebook_versions WHERE id <> ?"), {blank->id});
    ASSERT_EQ(kept.size(), 1);
    const QString keptText = QString::fromUtf8(gzipDecompress(kept.at(0, 0).toBytes()));
    EXPECT_TRUE(keptText.contains(QStringLiteral("Momentum is conserved"))) << "the open box is in the kept version";
    // The quotes are part of the search, so only the complete id matches.
    EXPECT_TRUE(keptText.contains(QStringLiteral("\"s1\"")));

    // The old controller may be gone by now; its pointer is only compared and no longer used.
    ASSERT_TRUE(spinUntil([&] { return s.controller() != before && s.controller()->loaded(); }));
    InkCanvasController* after = s.controller();
    EXPECT_EQ(after->pageId(), QStringLiteral("n-p1"));
    EXPECT_TRUE(after->strokes().empty());
    EXPECT_TRUE(after->textBoxes().empty());
    EXPECT_TRUE(after->undoStack().empty());
    EXPECT_FALSE(after->editedTextBox());
    EXPECT_EQ(paneState.controller(), after);

    // Closing is the last moment at which old content could be written, so the tables are counted
    // only after the closing chain had time to run.
    session.reset();
    for (int i = 0; i < 30; ++i)
        testing::drainEvents();
    EXPECT_EQ(count(QStringLiteral("page_texts")), 0) << "nothing of the old page comes back";
    EXPECT_EQ(count(QStringLiteral("strokes")), 0);
    EXPECT_EQ(scope->read(openNotebookViewsProvider)->count(QStringLiteral("n")), 0);
}

// Whether the visit edits the page, whether it follows a replay, and how many versions must exist
// after closing.
struct ClosingCase {
    const char* name;
    bool edit;
    bool playback;
    int snapshots;
};
void PrintTo(const ClosingCase& c, std::ostream* out)
{
    *out << c.name;
}

class NotebookEditorSessionClosingTest : public NotebookEditorSessionTest,
                                         public ::testing::WithParamInterface<ClosingCase> { };

// The stroke's save is still queued and the text box still being typed when the session goes;
// the snapshot holds both, so it was taken after the text was committed and every save ran.
TEST_P(NotebookEditorSessionClosingTest, ClosingWritesTheTextThenTheSavesThenTakesTheSnapshot)
{
    // The stroke is recorded and the box is left open without waiting for a save, so the session
    // is closed with both still pending.
    const ClosingCase& c = GetParam();
    NotebookEditorSession& s = open(0, c.playback ? &playback : nullptr);
    InkCanvasController* controller = s.controller();
    ASSERT_TRUE(spinUntil([&] { return controller->loaded(); }));
    if (c.edit) {
        controller->recordInkEdit(strokeEdit(controller->pageId(), QStringLiteral("s1")));
        testing::startTypingMomentum(*controller);
    }

    session.reset();
    // Checked before any event runs: the pane state must let go of the controller during the
    // session's destruction, not later in the closing chain.
    EXPECT_EQ(paneState.controller(), nullptr);
    if (c.snapshots > 0) {
        ASSERT_TRUE(spinUntil([&] { return count(QStringLiteral("notebook_versions")) == c.snapshots; }));
    }
    // A replay with edits takes no snapshot, so the text's row is what shows that its closing
    // chain has written.
    if (c.edit) {
        ASSERT_TRUE(spinUntil([&] { return count(QStringLiteral("page_texts"), QStringLiteral("id = 't1'")) == 1; }));
    }
    // Gives a snapshot that should not be taken the time to appear; without this, the count of 0
    // could pass simply because it came too early.
    for (int i = 0; i < 20; ++i)
        testing::drainEvents();
    EXPECT_EQ(count(QStringLiteral("notebook_versions")), c.snapshots);
    if (c.edit) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT body FROM page_texts WHERE id = 't1'")).toText(),
                  QStringLiteral("Momentum is conserved"));
        EXPECT_EQ(count(QStringLiteral("strokes"), QStringLiteral("id = 's1'")), 1);
    }
    // The stored version is compressed, so it is unpacked before the search for the text and the
    // stroke.
    if (c.snapshots > 0) {
        const QString snapshot = QString::fromUtf8(gzipDecompress(
            query(QStringLiteral("SELECT data FROM notebook_versions WHERE notebook_id = 'n'")).at(0, 0).toBytes()));
        EXPECT_TRUE(snapshot.contains(QStringLiteral("Momentum is conserved")));
        EXPECT_TRUE(snapshot.contains(QStringLiteral("\"s1\"")));
    }
}

// Only a visit with edits outside a replay leaves a version. The edits made during a replay are
// still saved, but no snapshot follows.
INSTANTIATE_TEST_SUITE_P(Closing, NotebookEditorSessionClosingTest,
                         ::testing::Values(ClosingCase{"AfterEdits", true, false, 1},
                                           ClosingCase{"WithoutEdits", false, false, 0},
                                           ClosingCase{"FollowingAReplay", true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace brivane
