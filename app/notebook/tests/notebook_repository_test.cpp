// NotebookRepository's shared queries on a real database: the watched page list and summaries,
// page sizes bounded by both page readers, deletePage with its renumbering and touch, the
// library's record operations (rename, move, cover, delete) and the provider families.

#include "app/core/tests/database_fixture.h"
#include "app/notebook/notebook_repository.h"
#include "app/notebook/page_queries.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace brivane {
namespace {

using testing::await;
using testing::spinUntil;

// Collects every event of a stream.
template <class T>
struct Recorder {
    // The callbacks capture this, so a recorder must stay where it was built: a copied or moved
    // one would still have its events delivered to the old address.
    explicit Recorder(const Stream<T>& stream)
        : subscription(
              stream.listen([this](const T& v) { events.push_back(v); }, [this](std::exception_ptr) { ++errors; }))
    {
    }
    // Counts all events since listening began, not new ones, so a caller waiting for one more
    // passes the current size plus one. More events than asked for also satisfy it.
    bool waitFor(size_t count)
    {
        return spinUntil([&] { return events.size() >= count; });
    }
    std::vector<T> events;
    int errors = 0;
    // Declared last so that events and errors exist before the listener is attached, and so that
    // the subscription is the first member destroyed. Moving it up would let a callback reach a
    // vector that is not yet built or already gone.
    StreamSubscription subscription;
};

QStringList idsOf(const std::vector<NotebookSummary>& summaries)
{
    QStringList ids;
    for (const auto& summary : summaries)
        ids << summary.id;
    return ids;
}

class NotebookRepositoryTest : public testing::DatabaseTest {
protected:
    // The base set-up comes first because the repository is built on its db.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        repository = std::make_shared<NotebookRepository>(db);
    }

    // Times are whole seconds since the epoch. The title is derived from the id, so "a" is stored
    // as "Title a", which later checks rely on.
    void addNotebook(const QString& id, qint64 created, qint64 updated)
    {
        exec(QStringLiteral("INSERT INTO notebooks (id, title, created_at, updated_at) VALUES (?, ?, ?, ?)"),
             {id, QStringLiteral("Title ") + id, created, updated});
    }
    // Writes the index as given, so a test can set up gaps that the repository must then cope
    // with.
    void addPage(const QString& id, const QString& notebook, qint64 index, const QString& background = "ruled")
    {
        exec(QStringLiteral("INSERT INTO pages (id, notebook_id, page_index, background) VALUES (?, ?, ?, ?)"),
             {id, notebook, index, background});
    }
    std::vector<std::pair<QString, qint64>> pagesOf(const QString& notebook)
    {
        std::vector<std::pair<QString, qint64>> pages;
        // Sorted by index, so the expected lists below check both the order and the numbers.
        for (const SqlRow row :
             query("SELECT id, page_index FROM pages WHERE notebook_id = ? ORDER BY page_index", {notebook}))
            pages.emplace_back(row.value(0).toText(), row.value(1).toInteger());
        return pages;
    }
    qint64 updatedAt(const QString& notebook)
    {
        return scalar("SELECT updated_at FROM notebooks WHERE id = ?", {notebook}).toInteger();
    }

    std::shared_ptr<NotebookRepository> repository;
};

TEST_F(NotebookRepositoryTest, DeletePageShiftsTheLaterPagesAndTouchesTheNotebook)
{
    addNotebook("n1", 0, 0);
    for (int i = 0; i < 5; ++i)
        addPage(QStringLiteral("p%1").arg(i), "n1", i);
    addStroke("s1", "p2");
    // The stored time has whole seconds, so the clock is read before and after the delete and the
    // result must lie between the two, ends included.
    const qint64 before = QDateTime::currentSecsSinceEpoch();

    EXPECT_TRUE(await(repository->deletePage("p2")));
    // p2 had index 2: p3 moves from 3 to 2 and p4 from 4 to 3, while p0 and p1 in front of it keep
    // their numbers.
    EXPECT_EQ(pagesOf("n1"), (std::vector<std::pair<QString, qint64>>{{"p0", 0}, {"p1", 1}, {"p3", 2}, {"p4", 3}}));
    EXPECT_GE(updatedAt("n1"), before);
    EXPECT_LE(updatedAt("n1"), QDateTime::currentSecsSinceEpoch());
    EXPECT_EQ(count("strokes"), 0); // the page's content went with it
}

TEST_F(NotebookRepositoryTest, DeletePageKeepsGapsAndLeavesOtherNotebooksAlone)
{
    addNotebook("n1", 0, 0);
    addNotebook("n2", 0, 0);
    addPage("a", "n1", 0);
    addPage("b", "n1", 2);
    addPage("c", "n1", 5);
    addPage("x", "n2", 3);
    EXPECT_TRUE(await(repository->deletePage("a")));
    // Each later index drops by exactly one, 2 to 1 and 5 to 4. The pages are not renumbered from
    // 0, so the gap between b and c stays.
    EXPECT_EQ(pagesOf("n1"), (std::vector<std::pair<QString, qint64>>{{"b", 1}, {"c", 4}}));
    EXPECT_EQ(pagesOf("n2"), (std::vector<std::pair<QString, qint64>>{{"x", 3}}));
    EXPECT_EQ(updatedAt("n2"), 0);
}

TEST_F(NotebookRepositoryTest, DeletePageAnswersFalseForAMissingPageAndForTheLastPage)
{
    // The nonzero time 7 lets the test see both a touch and a reset to zero.
    addNotebook("n1", 0, 7);
    addPage("only", "n1", 0);
    std::vector<TableUpdates> updates;
    // Listening starts after the set-up rows are written, to catch any change a refused delete
    // would announce.
    auto subscription = db->tableUpdates().listen([&](const TableUpdates& u) { updates.push_back(u); });

    EXPECT_FALSE(await(repository->deletePage("missing")));
    EXPECT_FALSE(await(repository->deletePage("only")));
    // Updates may still be waiting in the event loop; checking for an empty list without draining
    // it could pass too early.
    testing::drainEvents();
    EXPECT_EQ(pagesOf("n1"), (std::vector<std::pair<QString, qint64>>{{"only", 0}}));
    EXPECT_EQ(updatedAt("n1"), 7);
    EXPECT_TRUE(updates.empty());
}

TEST_F(NotebookRepositoryTest, TouchNotebookAnswersTheRowsChanged)
{
    addNotebook("n1", 0, 0);
    EXPECT_EQ(await(repository->touchNotebook("n1")), 1);
    EXPECT_GT(updatedAt("n1"), 0);
    EXPECT_EQ(await(repository->touchNotebook("nope")), 0);
}

// A stored size must never reach drawing as it is: a page of 1e9 points would make its template
// picture gigabytes large. Both readers of page rows bound it the same way.
TEST_F(NotebookRepositoryTest, StoredPageSizesAreBoundedByEveryPageReader)
{
    struct Case {
        double width, height;
        QSizeF read;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Each side is bounded on its own: 1e308 becomes 14400 while the 500 beside it stays. A zero
    // height reads as 842 and an infinite width as 595, again without touching the other side.
    // 14400 itself is still allowed.
    const std::vector<Case> cases{{600, 800, {600, 800}},        {1e9, 1e9, {14400, 14400}}, {1e308, 500, {14400, 500}},
                                  {-595, 842, {595, 842}},       {595, 0, {595, 842}},       {inf, 842, {595, 842}},
                                  {14400, 14400, {14400, 14400}}};
    addNotebook("n1", 0, 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        addPage(id, "n1", qint64(i));
        // Written with plain SQL so that the sizes reach the table exactly as listed and only the
        // readers can bound them.
        exec("UPDATE pages SET width = ?, height = ? WHERE id = ?", {cases[i].width, cases[i].height, id});
    }
    Recorder<std::vector<NotebookPage>> watched(repository->watchNotebookPages("n1"));
    ASSERT_TRUE(watched.waitFor(1));
    const std::vector<NotebookPage> loaded = await(loadNotebookPages(db, "n1"));
    ASSERT_EQ(watched.events[0].size(), cases.size());
    ASSERT_EQ(loaded.size(), cases.size());
    // Page i was stored with index i and both readers return pages in index order, so position i
    // in either list belongs to case i.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        for (const NotebookPage& page : {watched.events[0][i], loaded[i]})
            EXPECT_EQ(QSizeF(page.width, page.height), c.read) << "stored " << c.width << " x " << c.height;
    }
    // What cannot be stored as a number (SQLite keeps NaN as null) is bounded where it is read.
    EXPECT_EQ(boundedPageSize(std::nan(""), 842), QSizeF(595, 842));
}

TEST_F(NotebookRepositoryTest, WatchedPagesFollowWritesToPages)
{
    addNotebook("n1", 0, 0);
    addPage("p0", "n1", 0, "grid");
    addPage("p1", "n1", 1, "mystery");
    exec(
        "INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES ('a1', 'pdf', 'assets/a1.pdf', 1, 0)");
    // The asset row is inserted first, so that the page refers to an asset that exists.
    exec("UPDATE pages SET background = 'pdf', background_asset_id = 'a1', background_page_number = 3 WHERE id = 'p0'");

    Recorder<std::vector<NotebookPage>> pages(repository->watchNotebookPages("n1"));
    ASSERT_TRUE(pages.waitFor(1));
    ASSERT_EQ(pages.events[0].size(), 2u);
    // No width or height was written for this page; it reads as 595 x 842.
    EXPECT_EQ(pages.events[0][0], (NotebookPage{"p0", 0, PageBackground::pdf, "a1", 3, 595.0, 842.0}));
    EXPECT_EQ(pages.events[0][1].background, PageBackground::blank); // no such template

    EXPECT_TRUE(await(repository->deletePage("p0")));
    // The checks use the newest event, since one delete may lead to more than one; the first could
    // show a state in between.
    ASSERT_TRUE(pages.waitFor(2));
    ASSERT_EQ(pages.events.back().size(), 1u);
    EXPECT_EQ(pages.events.back()[0].id, "p1");
    EXPECT_EQ(pages.events.back()[0].pageIndex, 0);

    // Any write to pages re-runs the query.
    const size_t seen = pages.events.size();
    // The last argument names the table and the kind of write, because this insert goes around the
    // repository and the watcher still has to learn of it.
    exec("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p2', 'n1', 1, 'grid')", {},
         {{"pages", UpdateKind::insert}});
    ASSERT_TRUE(pages.waitFor(seen + 1));
    EXPECT_EQ(pages.events.back().size(), 2u);
    EXPECT_EQ(pages.errors, 0);
}

TEST_F(NotebookRepositoryTest, SummariesGroupTagsAndFollowTheStatedOrder)
{
    // b is inserted before a, so rows returned in insertion order would fail the tie between them.
    // By update time the order is 200, then 100 twice, then 50.
    addNotebook("b", 10, 100);
    addNotebook("a", 10, 100); // same times as b: by id ascending
    addNotebook("old", 5, 50);
    addNotebook("new", 1, 200);
    // Three links on one notebook must still give a single summary with three tag ids, not three
    // summaries.
    for (const char* tag : {"t1", "t2", "t3"}) {
        exec(QStringLiteral("INSERT INTO tags (id, name) VALUES (?, ?)"), {tag, tag});
        exec(QStringLiteral("INSERT INTO notebook_tags (notebook_id, tag_id) VALUES ('a', ?)"), {tag});
    }

    Recorder<std::vector<NotebookSummary>> summaries(repository->watchNotebookSummaries());
    ASSERT_TRUE(summaries.waitFor(1));
    const auto& first = summaries.events[0];
    EXPECT_EQ(idsOf(first), QStringList({"new", "a", "b", "old"}));
    QStringList tags = first[1].tagIds;
    // The order of the tag ids is not promised, so they are sorted before the comparison.
    tags.sort();
    EXPECT_EQ(tags, QStringList({"t1", "t2", "t3"}));
    EXPECT_TRUE(first[2].tagIds.isEmpty());
    EXPECT_EQ(first[1].title, "Title a");
    EXPECT_EQ(first[1].updatedAt, QDateTime::fromSecsSinceEpoch(100));

    // Touching a notebook brings it to the top.
    EXPECT_EQ(await(repository->touchNotebook("old")), 1);
    ASSERT_TRUE(summaries.waitFor(2));
    // The touch stores the current time, far above the 200 of "new", and the others keep their
    // relative order.
    EXPECT_EQ(idsOf(summaries.events.back()), QStringList({"old", "new", "a", "b"}));

    // Deleting a tag re-runs the query through the derived delete on notebook_tags.
    exec("DELETE FROM tags WHERE id = 't2'", {}, {{"tags", UpdateKind::delete_}});
    ASSERT_TRUE(summaries.waitFor(3));
    // After the touch the order is old, new, a, b, so position 2 is now a, left with two of its
    // three tags.
    EXPECT_EQ(summaries.events.back()[2].tagIds.size(), 2);
}

TEST_F(NotebookRepositoryTest, OneSummaryIsNullWhileTheNotebookIsMissing)
{
    addNotebook("n1", 0, 0);
    Recorder<std::optional<NotebookSummary>> summary(repository->watchNotebookSummary("n1"));
    ASSERT_TRUE(summary.waitFor(1));
    ASSERT_TRUE(summary.events[0].has_value());
    EXPECT_EQ(summary.events[0]->id, "n1");
    EXPECT_EQ(summary.events[0]->folderId, std::nullopt);

    // The stream has to go on after the row disappears and deliver an empty optional, rather than
    // end or keep the last summary.
    exec("DELETE FROM notebooks WHERE id = 'n1'", {}, {{"notebooks", UpdateKind::delete_}});
    ASSERT_TRUE(summary.waitFor(2));
    EXPECT_FALSE(summary.events.back().has_value());
}

TEST_F(NotebookRepositoryTest, ProviderFamiliesReadTheRepositoryOfTheContainer)
{
    addNotebook("n1", 0, 0);
    addPage("p0", "n1", 0);
    // Only the database is overridden; the repository and both families must find it through the
    // container, which the address comparison at the end confirms.
    ProviderContainer container({appDatabaseProvider.overrideWithValue(db)});
    // The callbacks are empty because the values are read from the container below, but the
    // returned subscriptions are held until the test ends.
    auto pages = container.listen(notebookPagesProvider("n1"), [](const auto&, const auto&) {});
    auto summary = container.listen(notebookSummaryProvider("n1"), [](const auto&, const auto&) {});
    // The first result arrives asynchronously, so value() is read only after hasValue() has turned
    // true.
    ASSERT_TRUE(spinUntil([&] { return container.read(notebookPagesProvider("n1")).hasValue(); }));
    ASSERT_TRUE(spinUntil([&] { return container.read(notebookSummaryProvider("n1")).hasValue(); }));
    EXPECT_EQ(container.read(notebookPagesProvider("n1")).value().size(), 1u);
    EXPECT_EQ(container.read(notebookSummaryProvider("n1")).value()->id, "n1");
    EXPECT_EQ(&container.read(notebookRepositoryProvider)->database(), db.get());
}

TEST_F(NotebookRepositoryTest, RenamingComesFirstInTheRecentOrderMovingAndCoversDoNot)
{
    // The repository's clock, well after every stored time.
    repository = std::make_shared<NotebookRepository>(db, NotebookRepository::IdGenerator(),
                                                      [] { return QDateTime::fromSecsSinceEpoch(5000); });
    // c starts last and every step acts on c, so any step that touched the update time would lift
    // it to the top, as the clock's 5000 is above all three stored times.
    addNotebook("a", 0, 300);
    addNotebook("b", 0, 200);
    addNotebook("c", 0, 100);
    exec("INSERT INTO folders (id, name, created_at) VALUES ('f', 'F', 0)");
    Recorder<std::vector<NotebookSummary>> summaries(repository->watchNotebookSummaries());
    ASSERT_TRUE(summaries.waitFor(1));

    // Each step holds a function rather than a running task, so building the table starts nothing
    // and the steps run one after another in the loop.
    struct Step {
        const char* name;
        std::function<QCoro::Task<>()> run;
        QStringList order;
    };
    const Step steps[] = {
        {"move into a folder",
         [&] { return repository->moveNotebookToFolder("c", QStringLiteral("f")); },
         {"a", "b", "c"}},
        {"move to the top level", [&] { return repository->moveNotebookToFolder("c", std::nullopt); }, {"a", "b", "c"}},
        {"cover",
         [&] { return repository->setNotebookCover("c", QStringLiteral("ocean"), std::nullopt); },
         {"a", "b", "c"}},
        {"rename", [&] { return repository->renameNotebook("c", " Optics "); }, {"c", "a", "b"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Taken before the step runs, so the wait needs a fresh event. Moves and covers must also
        // notify watchers, even though they leave the order as it was.
        const size_t before = summaries.events.size();
        await(step.run());
        ASSERT_TRUE(summaries.waitFor(before + 1));
        EXPECT_EQ(idsOf(summaries.events.back()), step.order);
    }
    const NotebookSummary& renamed = summaries.events.back().front();
    EXPECT_EQ(renamed.title, QStringLiteral(" Optics ")); // stored as given; callers trim
    EXPECT_EQ(renamed.updatedAt.toSecsSinceEpoch(), 5000);
    // The second step took c out of the folder again, and the cover set in the third step must
    // survive the rename.
    EXPECT_EQ(renamed.folderId, std::nullopt);
    EXPECT_EQ(renamed.cover, QStringLiteral("ocean"));
    EXPECT_EQ(updatedAt("a"), 300);
}

TEST_F(NotebookRepositoryTest, ACoverIsAPresetOrAPhotoNeverBoth)
{
    addNotebook("n", 0, 100);
    exec("INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES ('ph', 'image', 'assets/ph.jpg', "
         "1, 0)");
    // Reads both columns straight from the table, so a leftover value in the one not in use is
    // seen. A default SqlValue stands for null.
    const auto cover = [this] {
        const SqlRows rows = query("SELECT cover, cover_asset_id FROM notebooks WHERE id = 'n'");
        return std::pair(rows.at(0, 0), rows.at(0, 1));
    };
    // The calls go from preset to photo, back to preset and then to neither. Each must write both
    // columns, since setting just the given one would leave the previous cover beside it.
    await(repository->setNotebookCover("n", QStringLiteral("lilac"), std::nullopt));
    EXPECT_EQ(cover(), std::pair(SqlValue("lilac"), SqlValue()));
    await(repository->setNotebookCover("n", std::nullopt, QStringLiteral("ph")));
    EXPECT_EQ(cover(), std::pair(SqlValue(), SqlValue("ph")));
    await(repository->setNotebookCover("n", QStringLiteral("ocean"), std::nullopt));
    EXPECT_EQ(cover(), std::pair(SqlValue("ocean"), SqlValue()));
    await(repository->setNotebookCover("n", std::nullopt, std::nullopt));
    EXPECT_EQ(cover(), std::pair(SqlValue(), SqlValue()));
    EXPECT_EQ(updatedAt("n"), 100);
}

TEST_F(NotebookRepositoryTest, DeletingTheRowTakesPagesContentVersionsAndTagLinks)
{
    addNotebook("n", 0, 0);
    // The second notebook shares the tag with the first, so the delete has to remove one link and
    // keep the tag itself, the other link and the other page.
    addNotebook("keep", 0, 0);
    addPage("p1", "n", 0);
    addPage("p2", "keep", 0);
    addStroke("s1", "p1");
    exec("INSERT INTO tags (id, name) VALUES ('t', 'exam')");
    exec("INSERT INTO notebook_tags (notebook_id, tag_id) VALUES ('n', 't'), ('keep', 't')");
    exec("INSERT INTO notebook_versions (id, notebook_id, created_at, page_count, stroke_count, hash, data) "
         "VALUES ('v', 'n', 0, 1, 1, 'h', x'00')");
    Recorder<std::vector<NotebookPage>> pages(repository->watchNotebookPages("n"));
    ASSERT_TRUE(pages.waitFor(1));

    // Only the notebook is named here; its page, stroke, version and tag link must go along with
    // it, which the counts below check table by table.
    await(repository->deleteNotebookRow("n"));
    EXPECT_EQ(count("notebooks"), 1);
    EXPECT_EQ(count("pages"), 1);
    EXPECT_EQ(count("strokes"), 0);
    EXPECT_EQ(count("notebook_versions"), 0);
    EXPECT_EQ(count("notebook_tags"), 1);
    EXPECT_EQ(count("tags"), 1);
    ASSERT_TRUE(pages.waitFor(2)) << "the cascade reaches watchers of the pages";
    EXPECT_TRUE(pages.events.back().empty());
}

TEST_F(NotebookRepositoryTest, RecordOperationsOnAMissingNotebookChangeNothing)
{
    addNotebook("n", 0, 100);
    // None of these calls may throw for an unknown id: they simply match no row.
    await(repository->renameNotebook("gone", "x"));
    await(repository->moveNotebookToFolder("gone", std::nullopt));
    await(repository->setNotebookCover("gone", QStringLiteral("lilac"), std::nullopt));
    await(repository->deleteNotebookRow("gone"));
    // The condition repeats the title and time from the set-up, so a count of 1 shows that the
    // existing notebook was neither renamed nor touched.
    EXPECT_EQ(count("notebooks", "id = 'n' AND title = 'Title n' AND updated_at = 100"), 1);
    // A folder that does not exist is refused rather than stored.
    EXPECT_THROW(await(repository->moveNotebookToFolder("n", QStringLiteral("nowhere"))), SqlException);
}

} // namespace
} // namespace brivane
