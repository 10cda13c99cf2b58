// The remembered view (reading it back, its store), the ports' defaults, and reloading a page
// that another member changed, on a real database.

#include "app/editor/wiring/notebook_view_wiring.h"

#include "app/core/tests/database_fixture.h"
#include "app/ink/ink_tool_settings.h"
#include "platform/preferences/preferences_backend.h"

#include <QMutex>
#include <QThread>

#include <nlohmann/json.hpp>

namespace brivane {
namespace {

using testing::await;

TEST(ViewStateFromJsonTest, OnlyAnObjectWithAnIntegerPage)
{
    // The page must be spelled as an integer: 2.0 and 2e0 are rejected although their value is
    // whole. A missing or mistyped zoom falls back to 1.0, and the offset needs both x and y as
    // numbers, otherwise it is dropped. Range is not checked here, so page -1 and zoom 0.1 come
    // through. 4294967298 is 2^32 + 2, which would turn into 2 if it were cut to 32 bits.
    struct Case {
        const char* json;
        std::optional<NotebookViewState> state;
    } cases[] = {
        {R"({"page":2})", NotebookViewState{2, 1.0, std::nullopt}},
        {R"({"page":2.0,"zoom":3})", std::nullopt},
        {R"({"zoom":3, "page" : 2e0})", std::nullopt},
        {R"({"page":"2"})", std::nullopt},
        {R"([1,2])", std::nullopt},
        {R"(not json)", std::nullopt},
        {R"({"zoom":2})", std::nullopt},
        {R"({"page":2,"x":5})", NotebookViewState{2, 1.0, std::nullopt}},
        {R"({"page":2,"zoom":"big","x":5,"y":"6"})", NotebookViewState{2, 1.0, std::nullopt}},
        {R"({"page":-1,"zoom":0.1})", NotebookViewState{-1, 0.1, std::nullopt}},
        {R"({"page":3,"zoom":1.5,"x":12.0,"y":240.5,"extra":true})", NotebookViewState{3, 1.5, QPointF(12, 240.5)}},
        // Other members may hold anything, a "page" of their own included.
        {R"({"note":{"page":2.5,"s":"\"}"},"list":[1.5,{"page":0.5}],"page":4})",
         NotebookViewState{4, 1.0, std::nullopt}},
        {R"({"p\u0061ge":2.0})", std::nullopt},   // an escaped key is the same key
        {R"({"page":4294967298})", std::nullopt}, // no page index, not page 2
        {R"({"page":9223372036854775808})", std::nullopt},
        {R"({"page":-0,"zoom":2E0,"x":1e2,"y":-0.5})", NotebookViewState{0, 2.0, QPointF(100, -0.5)}},
        {R"({"page":2.0,"page":3})", NotebookViewState{3, 1.0, std::nullopt}}, // the last one counts
        {R"({"page":3,"page":2.0})", std::nullopt},
        {R"(3)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(parseViewState(QString::fromUtf8(c.json)), c.state);
    }
    // Decoded values.
    using Json = nlohmann::ordered_json;
    // nlohmann::json turns a braced list of pairs that start with a string into an object, so
    // these are objects and not arrays.
    EXPECT_EQ(viewStateFromJson(Json{{"page", 2}, {"zoom", 3.5}}), (NotebookViewState{2, 3.5, std::nullopt}));
    EXPECT_EQ(viewStateFromJson(Json{{"page", 2.5}}), std::nullopt);
    // The stored number type decides, not the value: a floating-point 2.0 is refused just as in
    // the text form.
    EXPECT_EQ(viewStateFromJson(Json{{"page", 2.0}}), std::nullopt);
    EXPECT_EQ(viewStateFromJson(Json{{"page", "2"}}), std::nullopt);
    EXPECT_EQ(viewStateFromJson(Json::array({1, 2})), std::nullopt);
    EXPECT_EQ(viewStateFromJson(Json(3)), std::nullopt);
    // A default-constructed value is JSON null, which gives no state rather than an error.
    EXPECT_EQ(viewStateFromJson(Json()), std::nullopt);
}

// Reading throws, which lets a test tell a store that cannot be read from one that merely lacks
// the key.
class FailingPreferences : public PreferencesBackend {
public:
    std::optional<QString> read(const QString&) override { throw PreferencesError("read failed"); }
    void write(const QString&, const QString&) override { }
    void remove(const QString&) override { }
    QMap<QString, QString> readAll() override { return {}; }
};

TEST(NotebookViewStateStoreTest, ReadsWritesAndRemovesTheNotebooksView)
{
    QTemporaryDir folder;
    // The test keeps the backend to see the exact stored text and to plant damaged values behind
    // the store's back.
    auto backend = std::make_shared<JsonFilePreferences>(folder.filePath("prefs.json"));
    auto preferences = std::make_shared<PreferenceStore>(backend);
    // Only the preference store is replaced; the view store's own provider builds on it as usual.
    ProviderContainer container({preferenceStoreProvider.overrideWithValue(preferences)});
    auto store = container.read(notebookViewStateStoreProvider);
    ASSERT_TRUE(store);
    EXPECT_EQ(container.read(notebookViewStateStoreProvider), store); // one per container

    EXPECT_EQ(await(readViewState(store, "nb")), std::nullopt);
    const NotebookViewState state{3, 1.5, QPointF(12, 240.5)};
    await(store->write("nb", state));
    // The key is a fixed prefix followed by the notebook's id. The page is written as a plain
    // integer, which the parser insists on, and the whole offset 12.0 appears as 12.
    EXPECT_EQ(backend->read("notebook.view.nb"), R"({"page":3,"zoom":1.5,"x":12,"y":240.5})");
    EXPECT_EQ(await(readViewState(store, "nb")), state);
    EXPECT_EQ(await(readViewState(store, "other")), std::nullopt);

    // Broken JSON, a page in quotes and a page of 3.0 all read as no remembered view, so a damaged
    // entry does not raise an error.
    backend->write("notebook.view.nb", "{page: 3");
    EXPECT_EQ(await(readViewState(store, "nb")), std::nullopt);
    backend->write("notebook.view.nb", R"({"page":"3"})");
    EXPECT_EQ(await(readViewState(store, "nb")), std::nullopt);
    backend->write("notebook.view.nb", R"({"page":3.0})");
    EXPECT_EQ(await(readViewState(store, "nb")), std::nullopt);

    await(store->remove("nb"));
    EXPECT_EQ(backend->read("notebook.view.nb"), std::nullopt);

    // writeRaw takes the full key instead of a notebook id and gives nothing to await, so the test
    // polls until the value arrives.
    store->writeRaw("notebook.view.x", R"({"page":1,"zoom":1})");
    EXPECT_TRUE(testing::spinUntil([&] { return backend->read("notebook.view.x").has_value(); }));
}

// Notes which thread each write ran on.
class ThreadNotingPreferences : public PreferencesBackend {
public:
    std::optional<QString> read(const QString& key) override
    {
        // Writes come from another thread while the test reads, so each method takes the lock
        // before it touches the containers.
        const QMutexLocker hold(&mutex);
        return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    void write(const QString& key, const QString& value) override
    {
        const QMutexLocker hold(&mutex);
        values.insert(key, value);
        // Noted under the same lock as the value, so the list has one entry for each write, in the
        // order they ran.
        writers.append(QThread::currentThread());
    }
    void remove(const QString& key) override
    {
        const QMutexLocker hold(&mutex);
        values.remove(key);
    }
    QMap<QString, QString> readAll() override
    {
        const QMutexLocker hold(&mutex);
        return values;
    }
    // Hands out a copy, which the test can walk through without holding the lock.
    QList<QThread*> writtenBy()
    {
        const QMutexLocker hold(&mutex);
        return writers;
    }

    // Guards both the values and the list of writers.
    QMutex mutex;
    QMap<QString, QString> values;
    QList<QThread*> writers;
};

// The saver writes after every zoom or scroll: the write (a synced file) must not hold up the
// UI thread, must keep its order, and must not outlive the notebook's removal.
TEST(NotebookViewStateStoreTest, TheSaversWritesRunOffTheUiThreadInOrder)
{
    auto backend = std::make_shared<ThreadNotingPreferences>();
    auto store = std::make_shared<NotebookViewStateStore>(std::make_shared<PreferenceStore>(backend));
    // None of these writes is waited for, so they pile up behind one another.
    for (int page = 0; page < 20; ++page)
        store->writeRaw("notebook.view.nb", QStringLiteral(R"({"page":%1,"zoom":1})").arg(page));
    // Removing an unrelated notebook serves as a barrier: it waits for the queued writes but
    // leaves this notebook's value to be checked.
    await(store->remove("other"));
    // Every write landed before the removal went on, the last one last.
    EXPECT_EQ(backend->read("notebook.view.nb"), R"({"page":19,"zoom":1})");
    const QList<QThread*> writers = backend->writtenBy();
    // Twenty entries mean that no write was dropped or merged with a later one.
    ASSERT_EQ(writers.size(), 20);
    for (QThread* writer : writers)
        EXPECT_NE(writer, QThread::currentThread());

    // If this write ran after the removal, the deleted notebook's view would come back.
    store->writeRaw("notebook.view.nb", R"({"page":1,"zoom":1})");
    await(store->remove("nb"));
    EXPECT_EQ(backend->read("notebook.view.nb"), std::nullopt);
}

TEST(NotebookViewStateStoreTest, AFailingStoreIsNoEmptyView)
{
    auto store = std::make_shared<NotebookViewStateStore>(
        std::make_shared<PreferenceStore>(std::make_shared<FailingPreferences>()));
    // The error reaches the caller. An empty result would make a failed read look like a notebook
    // that has no remembered view.
    EXPECT_THROW(await(readViewState(store, "nb")), PreferencesError);
}

TEST(EditorPortsTest, DefaultsDoNothing)
{
    // No overrides, so both ports are read with their default implementations.
    ProviderContainer container;
    container.read(openNotebookReporterProvider)("nb", true); // callable, no effect
    bool done = false;
    int events = 0;
    // The default stream finishes while listen is still running, which is why the flag can be
    // checked right away without spinning the event loop.
    auto sub = container.read(remotePageChangesProvider)
                   .listen([&](const RemotePageChange&) { ++events; }, {}, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(events, 0);
}

// The base for the comparisons below and for the page fixture's strokes; callers change single
// fields of the returned copy.
InkStroke lookStroke()
{
    InkStroke s;
    s.id = "s";
    s.pageId = "p1";
    s.zIndex = 3;
    s.tool = InkTool::pen;
    s.colorArgb = 0xFF102030;
    s.baseWidth = 2.5;
    // The pressure 0.7 has no exact 32-bit form, which the "stored precision" case relies on: as a
    // float it becomes about 0.69999999.
    s.points = InkPoints{{1, 2, 0.5, 0}, {3, 4, 0.7, 16}};
    s.penType = InkPenType::ballpoint;
    s.lineStyle = InkLineStyle::dotted;
    return s;
}

TEST(StrokesLookEqualTest, OnlyWhatShowsOnThePageCounts)
{
    const InkStroke base = lookStroke();
    // Each case changes one property of a fresh copy, so a failure points to the property that was
    // wrongly compared or ignored.
    struct Case {
        const char* name;
        std::function<void(InkStroke&)> change;
        bool equal;
    } cases[] = {
        {"same", [](InkStroke&) {}, true},
        {"id", [](InkStroke& s) { s.id = "t"; }, true},
        {"page", [](InkStroke& s) { s.pageId = "p2"; }, true},
        {"audio link",
         [](InkStroke& s) {
             s.audioLink = StrokeAudioLink{"r", std::chrono::seconds(1)};
         },
         true},
        {"point times",
         [](InkStroke& s) {
             s.points = InkPoints{{1, 2, 0.5, 40}, {3, 4, 0.7, 90}};
         },
         true},
        // Points are stored as 32-bit floats: a stroke read back looks like the one drawn.
        {"stored precision",
         [](InkStroke& s) {
             s.points = InkPoints{{1, 2, 0.5, 0}, {3, 4, double(0.7f), 16}};
         },
         true},
        {"z order", [](InkStroke& s) { s.zIndex = 4; }, false},
        {"tool", [](InkStroke& s) { s.tool = InkTool::highlighter; }, false},
        {"colour", [](InkStroke& s) { s.colorArgb = 0xFF102031; }, false},
        {"width", [](InkStroke& s) { s.baseWidth = 2.6; }, false},
        {"pen type", [](InkStroke& s) { s.penType = InkPenType::marker; }, false},
        {"line style", [](InkStroke& s) { s.lineStyle = InkLineStyle::solid; }, false},
        {"x",
         [](InkStroke& s) {
             s.points = InkPoints{{1.5, 2, 0.5, 0}, {3, 4, 0.7, 16}};
         },
         false},
        {"y",
         [](InkStroke& s) {
             s.points = InkPoints{{1, 2, 0.5, 0}, {3, 4.5, 0.7, 16}};
         },
         false},
        {"pressure",
         [](InkStroke& s) {
             s.points = InkPoints{{1, 2, 0.5, 0}, {3, 4, 0.8, 16}};
         },
         false},
        {"point count",
         [](InkStroke& s) {
             s.points = InkPoints{{1, 2, 0.5, 0}};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InkStroke other = base;
        c.change(other);
        EXPECT_EQ(strokesLookEqual(base, other), c.equal);
        // Compared both ways round because the result must not depend on which stroke comes first.
        EXPECT_EQ(strokesLookEqual(other, base), c.equal);
    }
}

// Starts each test with strokes "a", "b" and "c" on page "p1", saved in a real database, so that
// SQL statements can play the part of another member.
class ReloadPageTest : public testing::DatabaseTest {
protected:
    InkToolSettings settings;
    std::shared_ptr<PageContentStore> store;
    std::shared_ptr<InkCanvasController> controller;
    int notified = 0;
    int nextId = 0;

    void SetUp() override
    {
        DatabaseTest::SetUp();
        addNotebookWithPages();
        store = std::make_shared<PageContentStore>(db);
        // A failed save fails the test instead of passing unseen, and new ids are numbered so that
        // they are predictable.
        controller = std::make_shared<InkCanvasController>(
            "p1", store, settings, [] {}, [](std::exception_ptr) { ADD_FAILURE() << "save failed"; },
            InkCanvasController::AudioLinkSource{}, [this] { return QStringLiteral("new-%1").arg(++nextId); });
        // The page is loaded empty and the strokes are then added as an edit. The controller's own
        // save writes them to the database, and exactly one undo entry results.
        controller->setLoadedContent({}, {}, {});
        InkEdit edit;
        edit.strokesAdded = {stroke("a", 1, 0xFF000001), stroke("b", 2, 0xFF000002), stroke("c", 3, 0xFF000003)};
        controller->recordInkEdit(edit);
        // The rows must be in the database before a test changes them with SQL.
        await(controller->waitForSaves());
        // Added after the setup's own changes, so the counter starts at zero.
        controller->addListener([this] { ++notified; });
    }
    void TearDown() override
    {
        controller->dispose();
        // Saves may still be running after dispose; they have to finish before the base class
        // takes the database down.
        await(controller->waitForSaves());
        DatabaseTest::TearDown();
    }
    // The time step sets the time of the second point and nothing else, which gives strokes that
    // differ in their data but look the same.
    static StrokePtr stroke(const QString& id, qint64 z, qint64 colour, qint64 timeStep = 10)
    {
        InkStroke s = lookStroke();
        s.id = id;
        s.zIndex = z;
        s.colorArgb = colour;
        s.points = InkPoints{{10, 20, 0.5, 0}, {30, 40, 0.6, timeStep}};
        return std::make_shared<const InkStroke>(s);
    }
    void rewritePoints(const StrokePtr& s)
    {
        // Encodes the points with strokeToRow, so the row has the form that reading a page
        // expects.
        exec("UPDATE strokes SET points = ? WHERE id = ?", {strokeToRow(*s).points, s->id});
    }
    QStringList shownIds() const
    {
        QStringList ids;
        for (const StrokePtr& s : controller->strokes())
            ids << s->id;
        return ids;
    }
};

TEST_F(ReloadPageTest, KeepsUnchangedStrokeObjectsAndLeavesEditingStateAlone)
{
    // Keeps the stroke objects themselves, because the checks below compare pointers and not
    // contents.
    const std::vector<StrokePtr> before = controller->strokes();
    // A selection and a half-typed text box are open while the page changes underneath; both have
    // to survive the reload.
    controller->setSelection({before[0]}, {}, {});
    controller->beginTextEdit(PageTextBox{"typing", "p1", 5, 5, 100, "half a wor"}, std::nullopt);
    // Selecting and starting the edit may have notified already; from here on only the reload
    // should count.
    notified = 0;
    // Another member: "a" rewritten with new point times only, "b" recoloured, "c" deleted,
    // "d" and a text box added.
    rewritePoints(stroke("a", 1, 0xFF000001, 99));
    // 4278190335 is 0xFF0000FF, the colour checked after the reload.
    exec("UPDATE strokes SET color_argb = 4278190335 WHERE id = 'b'");
    exec("DELETE FROM strokes WHERE id = 'c'");
    // A z index of 0 puts "d" below the existing strokes, so it must come first although it was
    // added last.
    exec(
        "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES ('d', 'p1', 0, 'pen', 1, 1.0, ?)",
        {strokeToRow(*stroke("d", 0, 1)).points});
    exec("INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) "
         "VALUES ('t', 'p1', 1, 2, 50, 'remote', 'sans', 18, 0)");

    // "a" has new point times but looks the same, so its old object is kept; "b" has a new colour
    // and gets a new object.
    await(reloadPageContent(controller.get(), store));
    EXPECT_EQ(shownIds(), (QStringList{"d", "a", "b"})); // by z order
    EXPECT_EQ(controller->strokes()[1], before[0]);      // the same object
    EXPECT_NE(controller->strokes()[2], before[1]);
    EXPECT_EQ(controller->strokes()[2]->colorArgb, 0xFF0000FF);
    ASSERT_EQ(controller->textBoxes().size(), 1u);
    EXPECT_EQ(controller->textBoxes()[0]->body, "remote");
    // The whole reload is announced once, not stroke by stroke.
    EXPECT_EQ(notified, 1);
    // Still the single entry from SetUp: another member's changes neither enter the local undo
    // history nor clear it.
    EXPECT_EQ(controller->undoStack().size(), 1u);
    ASSERT_TRUE(controller->selection());
    EXPECT_EQ(controller->selection()->strokeIds, QSet<QString>{"a"});
    ASSERT_TRUE(controller->editedTextBox());
    EXPECT_EQ(controller->editedTextBox()->body, "half a wor");
}

TEST_F(ReloadPageTest, LocalEditsAreWrittenBeforeThePageIsRead)
{
    InkEdit edit;
    edit.strokesAdded = {stroke("local", 9, 0xFF000009)};
    controller->recordInkEdit(edit); // its save is still running
    // If the page were read before the pending save had landed, "local" would vanish from the
    // screen although the user had just drawn it.
    await(reloadPageContent(controller.get(), store));
    EXPECT_EQ(shownIds(), (QStringList{"a", "b", "c", "local"}));
    EXPECT_EQ(count("strokes", "id = 'local'"), 1);
}

TEST_F(ReloadPageTest, StopsForAControllerDisposedOrGoneMeanwhile)
{
    // Makes the database differ from the shown page, so a reload that carried on would be noticed.
    exec("DELETE FROM strokes WHERE id = 'c'");
    const std::vector<StrokePtr> before = controller->strokes();
    auto reload = reloadPageContent(controller.get(), store);
    // Disposed after the reload has been started but before it is awaited, so the reload has to
    // check again once it resumes.
    controller->dispose();
    await(std::move(reload));
    EXPECT_EQ(controller->strokes(), before);
    EXPECT_EQ(notified, 0);

    auto gone = std::make_shared<InkCanvasController>(
        "p1", store, settings, [] {}, [](std::exception_ptr) {});
    // The weak pointer does not keep the controller alive, so the reset below can destroy it while
    // the reload is pending.
    auto weakReload = reloadPageContent(std::weak_ptr<InkCanvasController>(gone), store);
    gone->dispose();
    gone.reset();
    await(std::move(weakReload)); // completes without touching the destroyed controller
}

TEST_F(ReloadPageTest, OnlyAChangeOfTheShownPageOfThisNotebookReloads)
{
    // In the first case the shown page stands second in the list, so looking at the first entry
    // alone would miss it.
    struct Case {
        const char* name;
        RemotePageChange change;
        bool reload;
    } cases[] = {
        {"the shown page", {"n1", {"p2", "p1"}}, true},
        {"another page", {"n1", {"p2"}}, false},
        {"another notebook", {"n2", {"p1"}}, false},
        {"no pages", {"n1", {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remoteChangeNeedsReload(c.change, "n1", controller.get()), c.reload);
    }
    // Before a page is loaded there is no controller, and so nothing to reload.
    EXPECT_FALSE(remoteChangeNeedsReload({"n1", {"p1"}}, "n1", nullptr));
    controller->dispose();
    // The same change that would match a live controller is ignored once it is disposed.
    EXPECT_FALSE(remoteChangeNeedsReload({"n1", {"p1"}}, "n1", controller.get()));
}

} // namespace
} // namespace brivane
