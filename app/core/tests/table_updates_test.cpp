// The 70 table-update rules, their widening, and watched queries that re-run after the writes
// that reach the tables they read (directly, through a trigger or through a foreign-key action).

#include "app/core/tests/database_fixture.h"

#include "app/core/table_update_rules.h"

namespace brivane::testing {
namespace {

constexpr auto I = UpdateKind::insert;
constexpr auto U = UpdateKind::update;
constexpr auto D = UpdateKind::delete_;

// One row is a single edge: a write of `sourceKind` on `source` makes SQLite perform a
// `resultKind` write on `result`. For example {D, "folders", U, "subjects"} says that deleting
// folders can update subjects. A source with several effects takes several rows.
struct Rule {
    UpdateKind sourceKind;
    const char* source;
    UpdateKind resultKind;
    const char* result;
};

// The rules in their listed order.
const std::vector<Rule> kRules = {
    {D, "folders", D, "folders"},
    {D, "folders", U, "subjects"},
    {I, "subjects", I, "planner_outbox"},
    {U, "subjects", I, "planner_outbox"},
    {D, "subjects", I, "planner_outbox"},
    {D, "subjects", U, "planner_events"},
    {I, "planner_events", I, "planner_outbox"},
    {U, "planner_events", I, "planner_outbox"},
    {D, "planner_events", I, "planner_outbox"},
    {D, "subjects", U, "planner_tasks"},
    {D, "planner_events", U, "planner_tasks"},
    {I, "planner_tasks", I, "planner_outbox"},
    {U, "planner_tasks", I, "planner_outbox"},
    {D, "planner_tasks", I, "planner_outbox"},
    {D, "subjects", U, "focus_sessions"},
    {D, "planner_tasks", U, "focus_sessions"},
    {I, "focus_sessions", I, "planner_outbox"},
    {U, "focus_sessions", I, "planner_outbox"},
    {D, "focus_sessions", I, "planner_outbox"},
    {D, "folders", U, "notebooks"},
    {D, "assets", U, "notebooks"},
    {D, "notebooks", D, "pages"},
    {D, "assets", U, "pages"},
    {D, "notebooks", D, "notebook_tags"},
    {D, "tags", D, "notebook_tags"},
    {D, "pages", D, "strokes"},
    {D, "notebooks", U, "recordings"},
    {D, "recordings", D, "recording_segments"},
    {D, "recordings", D, "recording_marks"},
    {D, "recordings", D, "transcript_segments"},
    {D, "strokes", D, "stroke_audio"},
    {D, "recordings", D, "stroke_audio"},
    {D, "pages", D, "page_texts"},
    {D, "pages", D, "pdf_page_texts"},
    {D, "pages", D, "ink_page_texts"},
    {D, "notebooks", D, "notebook_versions"},
    {D, "notebook_versions", D, "notebook_version_assets"},
    {D, "notebooks", D, "shared_links"},
    {D, "notebooks", D, "shared_comments"},
    {D, "notebooks", D, "shared_blocked"},
    {D, "notebooks", D, "shared_assets"},
    {D, "pages", D, "page_images"},
    {I, "pages", I, "shared_outbox"},
    {U, "pages", I, "shared_outbox"},
    {D, "pages", I, "shared_outbox"},
    {I, "strokes", I, "shared_outbox"},
    {U, "strokes", I, "shared_outbox"},
    {D, "strokes", I, "shared_outbox"},
    {I, "page_texts", I, "shared_outbox"},
    {U, "page_texts", I, "shared_outbox"},
    {D, "page_texts", I, "shared_outbox"},
    {U, "notebooks", I, "shared_outbox"},
    {I, "page_images", I, "shared_outbox"},
    {U, "page_images", I, "shared_outbox"},
    {D, "page_images", I, "shared_outbox"},
    {I, "transcript_segments", I, "transcript_fts"},
    {D, "transcript_segments", I, "transcript_fts"},
    {U, "transcript_segments", I, "transcript_fts"},
    {I, "page_texts", I, "page_text_fts"},
    {D, "page_texts", I, "page_text_fts"},
    {U, "page_texts", I, "page_text_fts"},
    {I, "pdf_page_texts", I, "pdf_text_fts"},
    {D, "pdf_page_texts", I, "pdf_text_fts"},
    {U, "pdf_page_texts", I, "pdf_text_fts"},
    {I, "ink_page_texts", I, "ink_text_fts"},
    {D, "ink_page_texts", I, "ink_text_fts"},
    {U, "ink_page_texts", I, "ink_text_fts"},
    {I, "strokes", I, "ink_changes"},
    {U, "strokes", I, "ink_changes"},
    {D, "strokes", I, "ink_changes"},
};

// Compares by position, so a rule that moves fails here even when the set of rules is unchanged. A
// rule added to `appTableUpdateRules()` needs its row at the matching place in `kRules`.
TEST(TableUpdateRulesTest, TheSchemaGivesTheSeventyRulesInOrder)
{
    const auto& rules = appTableUpdateRules();
    ASSERT_EQ(rules.size(), 70u);
    // The loop indexes `kRules` with positions of `rules`, so the two sizes must agree before it
    // starts; a failed ASSERT leaves the test instead of reading past the end.
    ASSERT_EQ(kRules.size(), 70u);
    for (size_t i = 0; i < rules.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(rules[i].sourceTable, kRules[i].source);
        EXPECT_EQ(rules[i].sourceKind, kRules[i].sourceKind);
        // ASSERT guards `results[0]` below against an empty list and fixes the shape to one result
        // per rule.
        ASSERT_EQ(rules[i].results.size(), 1u);
        EXPECT_EQ(rules[i].results[0].table, kRules[i].result);
        EXPECT_EQ(rules[i].results[0].kind, kRules[i].resultKind);
    }
}

TableUpdates updatesOf(std::initializer_list<std::pair<UpdateKind, const char*>> list)
{
    TableUpdates result;
    for (const auto& [kind, table] : list)
        result.insert({table, kind});
    return result;
}

// Each case widens one write until no rule adds anything new. Deleting a notebook, for instance,
// deletes pages, which deletes strokes, which deletes stroke_audio and inserts into shared_outbox
// and ink_changes. Equality checks both directions: a missing table would leave a watched query
// stale, and an extra one would re-run it for nothing.
TEST(TableUpdateRulesTest, WideningReachesEverythingSqliteWritesAndNothingElse)
{
    struct Case {
        TableUpdate write;
        TableUpdates widened;
    };
    // Kinds matter as much as tables. Deleting a notebook only updates recordings, so
    // recording_segments and transcript_fts, which hang on a recordings delete, stay out of its
    // list. ink_changes is the source of no rule, so its delete widens to itself alone.
    const std::vector<Case> cases = {
        {{"notebooks", D},
         updatesOf({{D, "notebooks"},
                    {D, "pages"},
                    {D, "notebook_tags"},
                    {D, "notebook_versions"},
                    {D, "notebook_version_assets"},
                    {D, "shared_links"},
                    {D, "shared_comments"},
                    {D, "shared_blocked"},
                    {D, "shared_assets"},
                    {D, "strokes"},
                    {D, "stroke_audio"},
                    {D, "page_texts"},
                    {D, "pdf_page_texts"},
                    {D, "ink_page_texts"},
                    {D, "page_images"},
                    {U, "recordings"},
                    {I, "shared_outbox"},
                    {I, "page_text_fts"},
                    {I, "pdf_text_fts"},
                    {I, "ink_text_fts"},
                    {I, "ink_changes"}})},
        {{"folders", D},
         updatesOf({{D, "folders"}, {U, "subjects"}, {U, "notebooks"}, {I, "planner_outbox"}, {I, "shared_outbox"}})},
        {{"strokes", I}, updatesOf({{I, "strokes"}, {I, "shared_outbox"}, {I, "ink_changes"}})},
        {{"recordings", D},
         updatesOf({{D, "recordings"},
                    {D, "recording_segments"},
                    {D, "recording_marks"},
                    {D, "transcript_segments"},
                    {D, "stroke_audio"},
                    {I, "transcript_fts"}})},
        {{"ink_changes", D}, updatesOf({{D, "ink_changes"}})},
        {{"assets", D}, updatesOf({{D, "assets"}, {U, "notebooks"}, {U, "pages"}, {I, "shared_outbox"}})},
        {{"pages", U}, updatesOf({{U, "pages"}, {I, "shared_outbox"}})},
        // An update without a kind matches every rule of its table.
        {{"page_images", std::nullopt}, updatesOf({{I, "shared_outbox"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write.table.toStdString());
        TableUpdates expected = c.widened;
        // The write itself belongs to the result. The insert matters for the last case, whose
        // kindless write is missing from its own list; the other lists already name theirs.
        expected.insert(c.write);
        EXPECT_EQ(expandTableUpdates({c.write}, appTableUpdateRules()), expected);
    }
}

// Counts emissions of one watched count(*) query.
struct Watcher {
    // `tables` is given separately from `sql`, so a watcher can depend on tables its query does
    // not read. The listener captures `this`, so a Watcher has to stay at the address it was built
    // at; the tests keep them as named locals.
    Watcher(AppDatabase& db, const QString& sql, std::set<QString> tables)
        : db(db)
    {
        // count(*) yields one row even for an empty table, so cell (0, 0) is there to read.
        std::function<qint64(const SqlRows&)> reader = [](const SqlRows& rows) { return rows.at(0, 0).toInteger(); };
        // Each emission is appended, even one equal to the last, so `values` shows how often the
        // query ran as well as what it returned.
        subscription = db.watch<qint64>(sql, {}, std::move(tables), reader).listen([this](const qint64& v) {
            values.push_back(v);
        });
    }
    // Lets every re-run that a finished write started arrive: the worker answers in order, so
    // once a later request has come back, so have they.
    void settle() { await(db.customSelect(QStringLiteral("SELECT 1"))); }
    AppDatabase& db;
    std::vector<qint64> values;
    StreamSubscription subscription;
};

using WatchTest = DatabaseTest;

TEST_F(WatchTest, WatchedQueriesRerunAfterWritesThatReachTheirTables)
{
    addNotebookWithPages();
    // A shared_links row makes the notebook shared; without it the stroke trigger queues nothing
    // and the outbox count below would stay 0.
    exec(
        "INSERT INTO shared_links (notebook_id, member_id, token, role, my_name) VALUES ('n1', 'me', 't', 'owner', 'Ann')");
    Watcher strokes(*db, "SELECT count(*) FROM strokes", {"strokes"});
    Watcher outbox(*db, "SELECT count(*) FROM shared_outbox", {"shared_outbox"});
    Watcher tags(*db, "SELECT count(*) FROM tags", {"tags"});
    // The first results must be in before the first write. Otherwise the opening query could
    // already see the new stroke, and the expected 0 would not appear.
    ASSERT_TRUE(spinUntil([&] { return !strokes.values.empty() && !outbox.values.empty() && !tags.values.empty(); }));
    EXPECT_EQ(strokes.values, std::vector<qint64>{0});

    // Direct write; the outbox learns of it through the trigger rule.
    exec(
        "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES ('s1', 'p1', 0, 'pen', 0, 1, x'')",
        {}, {{"strokes", I}});
    strokes.settle();
    EXPECT_EQ(strokes.values, (std::vector<qint64>{0, 1}));
    EXPECT_EQ(outbox.values, (std::vector<qint64>{0, 1}));

    // A write to another table re-runs neither.
    exec("INSERT INTO folders (id, name, created_at) VALUES ('f', 'x', 0)", {}, {{"folders", I}});
    // An absent re-run can only be checked after settling. No rule starts from an insert into
    // folders, so the write widens to itself.
    strokes.settle();
    EXPECT_EQ(strokes.values.size(), 2u);
    EXPECT_EQ(outbox.values.size(), 2u);

    // Deleting the notebook reaches the strokes through the cascade rules.
    exec("DELETE FROM notebooks WHERE id = 'n1'", {}, {{"notebooks", D}});
    strokes.settle();
    EXPECT_EQ(strokes.values, (std::vector<qint64>{0, 1, 0}));
    EXPECT_EQ(outbox.values.size(), 3u);
    EXPECT_EQ(tags.values.size(), 1u); // never touched
}

// Writes inside a batch or transaction are gathered and reported together, so `values` shows the
// state after the commit and none from halfway.
TEST_F(WatchTest, BatchesAndTransactionsNotifyOnceAfterTheyCommit)
{
    addNotebookWithPages();
    Watcher strokes(*db, "SELECT count(*) FROM strokes", {"strokes"});
    ASSERT_TRUE(spinUntil([&] { return !strokes.values.empty(); }));

    const TableDef& table = db->table("strokes");
    await(db->batch([&](SqlBatch& batch) {
        for (int i = 0; i < 50; ++i) {
            batch.insert(table,
                         {{"id", QString::number(i)},
                          {"page_id", "p1"},
                          {"z_index", i},
                          {"tool", "pen"},
                          {"color_argb", 0},
                          {"base_width", 1.0},
                          {"points", QByteArray()}});
        }
    }));
    strokes.settle();
    EXPECT_EQ(strokes.values, (std::vector<qint64>{0, 50}));

    await(db->transaction([&](SqlTransaction& tx) -> QCoro::Task<> {
        // The first delete removes z_index 0 to 9 and the second 10 to 19, so 50 goes to 30; a
        // report between them would show 40.
        co_await deleteWhere(tx, table, "z_index < 10");
        co_await deleteWhere(tx, table, "z_index < 20");
    }));
    strokes.settle();
    EXPECT_EQ(strokes.values, (std::vector<qint64>{0, 50, 30}));

    // A rolled back transaction reports nothing.
    EXPECT_THROW(await(db->transaction([&](SqlTransaction& tx) -> QCoro::Task<> {
                     co_await deleteWhere(tx, table, "");
                     // Leaving the coroutine by an exception rolls the transaction back, and
                     // `await` passes the exception on to the caller.
                     throw std::runtime_error("changed my mind");
                 })),
                 std::runtime_error);
    strokes.settle();
    EXPECT_EQ(strokes.values.size(), 3u);
    EXPECT_EQ(count("strokes"), 30);
}

TEST_F(WatchTest, RawCleanUpRefreshesOnlyItsOwnWatchers)
{
    addNotebookWithPages();
    // The stroke's insert trigger creates the one ink_changes row for p1 that both counts below
    // start from.
    addStroke("s1", "p1");
    Watcher changes(*db, "SELECT count(*) FROM ink_changes", {"ink_changes"});
    // Watches strokes and ink_page_texts although the query reads neither, so writes there re-run
    // it too.
    Watcher progress(*db, "SELECT count(*) FROM ink_changes JOIN pages ON pages.id = ink_changes.page_id",
                     {"strokes", "ink_changes", "pages", "ink_page_texts"});
    Watcher pages(*db, "SELECT count(*) FROM pages", {"pages"});
    ASSERT_TRUE(
        spinUntil([&] { return !changes.values.empty() && !progress.values.empty() && !pages.values.empty(); }));
    // The ink_changes row outlives its page, so `changes` repeats 1 while the join loses its match
    // and drops to 0. `progress` runs once, although the delete reaches four of its tables.
    exec("DELETE FROM pages WHERE id = 'p1'", {}, {{"pages", D}});
    changes.settle();
    EXPECT_EQ(changes.values, (std::vector<qint64>{1, 1})); // the page's pen strokes reach ink_changes
    EXPECT_EQ(progress.values, (std::vector<qint64>{1, 0}));

    exec("DELETE FROM ink_changes WHERE page_id NOT IN (SELECT id FROM pages)", {}, {{"ink_changes", D}});
    changes.settle();
    EXPECT_EQ(changes.values, (std::vector<qint64>{1, 1, 0}));
    // `progress` runs a third time because it lists ink_changes; `pages` keeps its two runs, the
    // first result and the one after the page delete.
    EXPECT_EQ(progress.values.size(), 3u);
    EXPECT_EQ(pages.values.size(), 2u);
}

} // namespace
} // namespace brivane::testing
