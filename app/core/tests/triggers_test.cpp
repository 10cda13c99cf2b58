// What the triggers write: the full-text tables, the pen-change counts, the two outboxes, and
// the outbox sequence numbers.

#include "app/core/tests/database_fixture.h"

namespace brivane::testing {
namespace {

// Each test starts with notebook n1 and its pages p1 and p2, not yet shared, and observes the
// triggers by reading the tables they fill.
class TriggersTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        addNotebookWithPages();
    }
    // Returns the queue oldest first, one string per row with the columns joined by '|'. The table
    // and column names go into the SQL text because SQLite cannot bind identifiers, so pass only
    // literals.
    QStringList outbox(const char* table, const char* columns)
    {
        QStringList rows;
        for (const auto row : query(QStringLiteral("SELECT %1 FROM %2 ORDER BY seq").arg(columns, table))) {
            QStringList fields;
            for (int c = 0; c < row.columnCount(); ++c)
                fields << (row.value(c).isNull() ? QStringLiteral("NULL") : row.value(c).toText());
            rows << fields.join('|');
        }
        return rows;
    }
    QStringList plannerOutbox() { return outbox("planner_outbox", "entity, entity_id, op"); }
    QStringList sharedOutbox() { return outbox("shared_outbox", "notebook_id, entity, entity_id, page_id, op"); }
    // A page without an ink_changes row reads as 0, which is what the steps below expect of p2
    // before its first pen stroke.
    qint64 inkVersion(const char* page)
    {
        const SqlValue v = scalar("SELECT version FROM ink_changes WHERE page_id = ?", {page});
        return v.isNull() ? 0 : v.toInteger();
    }
};

// One full-text table with the statements that drive it. They write to the source table, so
// whatever `fts` then holds was put there by triggers.
struct FtsCase {
    const char* fts;
    const char* insert; // writes "la città" with rowid source row 'x'
    const char* update; // changes the text to "il mare"
    const char* remove;
};

// Walks each index through insert, update and delete of its source row. The update must take the
// old words out as well as put the new ones in, or "citta" would still match.
TEST_F(TriggersTest, FullTextTablesFollowTheirSourcesIgnoringAccents)
{
    exec("INSERT INTO recordings (id, title, created_at, status) VALUES ('r1', 'Lecture', 0, 'saved')");
    const std::vector<FtsCase> cases = {
        {"transcript_fts",
         "INSERT INTO transcript_segments (recording_id, start_ms, end_ms, content) VALUES ('r1', 0, 1, 'la città')",
         "UPDATE transcript_segments SET content = 'il mare'", "DELETE FROM transcript_segments"},
        {"page_text_fts",
         "INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) VALUES ('x', 'p1', 0, 0, 1, 'la città', 'sans', 1, 0)",
         "UPDATE page_texts SET body = 'il mare'", "DELETE FROM page_texts"},
        {"pdf_text_fts", "INSERT INTO pdf_page_texts (page_id, body) VALUES ('p1', 'la città')",
         "UPDATE pdf_page_texts SET body = 'il mare'", "DELETE FROM pdf_page_texts"},
        {"ink_text_fts", "INSERT INTO ink_page_texts (page_id, body, signature) VALUES ('p1', 'la città', 'it|1')",
         "UPDATE ink_page_texts SET body = 'il mare'", "DELETE FROM ink_page_texts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fts);
        // With the table's own name on the left of MATCH, SQLite's full-text search covers all of
        // its columns.
        const auto hits = [&](const char* word) {
            return count(c.fts, QStringLiteral("%1 MATCH ?").arg(c.fts), {word});
        };
        exec(c.insert);
        // The stored word is "città", so these two searches show that accents and case are both
        // folded.
        EXPECT_EQ(hits("citta"), 1);
        EXPECT_EQ(hits("CITTÀ"), 1);
        EXPECT_EQ(hits("mare"), 0);
        exec(c.update);
        EXPECT_EQ(hits("citta"), 0);
        EXPECT_EQ(hits("mare"), 1);
        exec(c.remove);
        EXPECT_EQ(hits("mare"), 0);
        // The index holds nothing stale: an integrity check against the source passes.
        EXPECT_NO_THROW(exec(QStringLiteral("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(c.fts)));
    }
}

// REPLACE removes the conflicting row before inserting. SQLite fires delete triggers for that
// removal only when recursive triggers are enabled, so this also depends on the connection's
// settings; without them "vecchio" would stay in the index.
TEST_F(TriggersTest, ReplacedTranscriptSegmentLeavesTheIndexThroughItsDeleteTrigger)
{
    exec("INSERT INTO recordings (id, title, created_at, status) VALUES ('r1', 'Lecture', 0, 'saved')");
    exec("INSERT INTO transcript_segments (recording_id, start_ms, end_ms, content) VALUES ('r1', 0, 1, 'vecchio')");
    exec(
        "INSERT OR REPLACE INTO transcript_segments (recording_id, start_ms, end_ms, content) VALUES ('r1', 0, 1, 'nuovo')");
    EXPECT_EQ(count("transcript_fts", "transcript_fts MATCH 'vecchio'"), 0);
    EXPECT_EQ(count("transcript_fts", "transcript_fts MATCH 'nuovo'"), 1);
    EXPECT_NO_THROW(exec("INSERT INTO transcript_fts (transcript_fts) VALUES ('integrity-check')"));
}

// The counter goes up for a change that involves the pen before or after it. Highlighter strokes
// pass unnoticed, while switching a stroke from pen to highlighter or back counts once each way.
TEST_F(TriggersTest, PenStrokeChangesAreCountedPerPage)
{
    // `p1` and `p2` hold the pages' totals after the step, not the amount it adds.
    struct Step {
        const char* sql;
        qint64 p1;
        qint64 p2;
    };
    // The steps build on one another, so inserting one in the middle shifts the totals after it.
    // Moving stroke a to p2 raises only the new page, from 0 to 1, and p1 stays at 5.
    const std::vector<Step> steps = {
        {"INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES ('a', 'p1', 0, 'pen', 0, 1, x'')",
         1, 0},
        {"INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES ('b', 'p1', 1, 'pen', 0, 1, x'')",
         2, 0},
        {"DELETE FROM strokes WHERE id = 'b'", 3, 0},
        {"INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES ('h', 'p1', 2, 'highlighter', 0, 1, x'')",
         3, 0},
        {"UPDATE strokes SET color_argb = 5 WHERE id = 'h'", 3, 0},
        {"UPDATE strokes SET tool = 'highlighter' WHERE id = 'a'", 4, 0},
        {"UPDATE strokes SET tool = 'pen' WHERE id = 'a'", 5, 0},
        {"UPDATE strokes SET page_id = 'p2' WHERE id = 'a'", 5, 1},
        {"DELETE FROM strokes WHERE id = 'h'", 5, 1},
        // A replace deletes (counted) and inserts (counted) the pen stroke.
        {"INSERT OR REPLACE INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES ('a', 'p2', 0, 'pen', 0, 1, x'')",
         5, 3},
        // Deleting the page counts its pen strokes and leaves the row behind.
        {"DELETE FROM pages WHERE id = 'p2'", 5, 4},
    };
    for (const auto& step : steps) {
        exec(step.sql);
        EXPECT_EQ(inkVersion("p1"), step.p1) << step.sql;
        EXPECT_EQ(inkVersion("p2"), step.p2) << step.sql;
    }
}

// Queueing needs a planner_sync row with `enabled` 1 and `applying` 0; the test takes away each
// condition in turn and expects no new rows.
TEST_F(TriggersTest, PlannerOutboxQueuesOnlyWhileSyncIsOnAndNothingIsApplied)
{
    // Makes three writes and leaves no task behind, so a call adds three outbox rows when queueing
    // is on and none otherwise.
    const auto writeTask = [this](const char* id) {
        exec("INSERT INTO planner_tasks (id, title, created_at) VALUES (?, 'Study', 0)", {id});
        exec("UPDATE planner_tasks SET done = 1 WHERE id = ?", {id});
        exec("DELETE FROM planner_tasks WHERE id = ?", {id});
    };
    writeTask("off");
    EXPECT_TRUE(plannerOutbox().isEmpty()); // sync is off on a new database

    exec("UPDATE planner_sync SET enabled = 1, applying = 0, rev = 0 WHERE id = 1");
    writeTask("k1");
    // Insert and update are both queued as upsert, and writes to the same task are not merged.
    EXPECT_EQ(plannerOutbox(), QStringList({"task|k1|upsert", "task|k1|upsert", "task|k1|delete"}));

    exec("UPDATE planner_sync SET applying = 1 WHERE id = 1");
    writeTask("pulled");
    exec("INSERT INTO subjects (id, name, color_argb, created_at) VALUES ('quiet', 'x', 0, 0)");
    EXPECT_EQ(plannerOutbox().size(), 3);
    exec("UPDATE planner_sync SET applying = 0 WHERE id = 1");
    exec("DELETE FROM planner_outbox");

    // Each planner table has its word; a subject's delete first clears its references, whose
    // updates are queued before the subject's own delete.
    exec("INSERT INTO subjects (id, name, color_argb, created_at) VALUES ('s', 'Math', 0, 0)");
    exec(
        "INSERT INTO planner_events (id, title, kind, subject_id, start_at, end_at, created_at) VALUES ('e', 'x', 'exam', 's', 0, 0, 0)");
    exec(
        "INSERT INTO focus_sessions (id, kind, subject_id, started_at, planned_seconds, actual_seconds) VALUES ('f', 'free', 's', 0, 1, 1)");
    exec("DELETE FROM subjects WHERE id = 's'");
    QStringList queued = plannerOutbox();
    ASSERT_EQ(queued.size(), 6);
    EXPECT_EQ(queued.mid(0, 3), QStringList({"subject|s|upsert", "event|e|upsert", "focus|f|upsert"}));
    QStringList cleared = queued.mid(3, 2); // the order of the two reference updates is SQLite's
    cleared.sort();
    EXPECT_EQ(cleared, QStringList({"event|e|upsert", "focus|f|upsert"}));
    EXPECT_EQ(queued.last(), "subject|s|delete");

    // Without the flag row nothing is queued.
    exec("DELETE FROM planner_outbox");
    exec("DELETE FROM planner_sync");
    writeTask("norow");
    EXPECT_TRUE(plannerOutbox().isEmpty());
}

// A change is queued when its notebook has a shared_links row and the flag row exists with
// `applying` off.
TEST_F(TriggersTest, SharedOutboxQueuesChangesOfSharedNotebooksUnlessApplying)
{
    addStroke("s0", "p1");
    EXPECT_TRUE(sharedOutbox().isEmpty()); // not shared yet

    // Sharing starts the queue from here on; stroke s0, written before, gets no entry.
    exec(
        "INSERT INTO shared_links (notebook_id, member_id, token, role, my_name) VALUES ('n1', 'me', 't', 'owner', 'Ann')");
    addStroke("s1", "p1");
    exec(
        "INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) VALUES ('t1', 'p1', 0, 0, 1, 'b', 'sans', 1, 0)");
    exec(
        "INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) VALUES ('i1', 'p2', 'a', 0, 0, 1, 1, 0)");
    exec("UPDATE pages SET page_index = page_index + 1");
    exec("UPDATE notebooks SET title = title");  // same title: still queued
    exec("UPDATE notebooks SET updated_at = 5"); // not the title: nothing
    exec("DELETE FROM page_texts WHERE id = 't1'");
    // The seven rows follow write order. A page gives its own id as entity and as page, and the
    // notebook's row has no page.
    EXPECT_EQ(
        sharedOutbox(),
        QStringList({"n1|stroke|s1|p1|upsert", "n1|text|t1|p1|upsert", "n1|image|i1|p2|upsert", "n1|page|p1|p1|upsert",
                     "n1|page|p2|p2|upsert", "n1|notebook|n1|NULL|upsert", "n1|text|t1|p1|delete"}));
    exec("DELETE FROM shared_outbox");

    // Deleting a page queues only the page's own delete: its elements find no page row any more.
    exec("DELETE FROM pages WHERE id = 'p1'");
    // Page p1 still held strokes s0 and s1, and neither left an entry.
    EXPECT_EQ(sharedOutbox(), QStringList({"n1|page|p1|p1|delete"}));
    exec("DELETE FROM shared_outbox");

    exec("UPDATE shared_sync_flag SET applying = 1 WHERE id = 1");
    addStroke("s2", "p2");
    exec("INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p3', 'n1', 2, 'blank')");
    EXPECT_TRUE(sharedOutbox().isEmpty());
    exec("DELETE FROM shared_sync_flag"); // a missing flag row silences the triggers too
    addStroke("s3", "p2");
    EXPECT_TRUE(sharedOutbox().isEmpty());
}

// The highest number used so far has to survive both an emptied table and a reopened file. An
// ordinary SQLite integer key would start again at 1 in an empty table.
TEST_F(TriggersTest, OutboxSequenceNumbersAreNeverReused)
{
    exec("UPDATE planner_sync SET enabled = 1 WHERE id = 1");
    exec(
        "INSERT INTO shared_links (notebook_id, member_id, token, role, my_name) VALUES ('n1', 'me', 't', 'owner', 'Ann')");
    for (const char* table : {"planner_outbox", "shared_outbox"}) {
        SCOPED_TRACE(table);
        // The planner row comes from the subjects trigger, with a random id so that repeated calls
        // do not clash; the shared row is inserted directly.
        const auto queueOne = [&] {
            if (QString(table) == "planner_outbox")
                exec(
                    "INSERT INTO subjects (id, name, color_argb, created_at) VALUES (lower(hex(randomblob(8))), 'x', 0, 0)");
            else
                exec(
                    "INSERT INTO shared_outbox (notebook_id, entity, entity_id, op) VALUES ('other', 'comment', 'c', 'upsert')");
        };
        queueOne();
        queueOne();
        const qint64 highest = scalar(QStringLiteral("SELECT max(seq) FROM %1").arg(table)).toInteger();
        exec(QStringLiteral("DELETE FROM %1").arg(table));
        queueOne();
        EXPECT_GT(scalar(QStringLiteral("SELECT min(seq) FROM %1").arg(table)).toInteger(), highest);
        // Even across a reopen of the file.
        await(db->close());
        db = openDatabase();
        exec(QStringLiteral("DELETE FROM %1").arg(table));
        queueOne();
        // If `highest` is 2, the first row after the clearing gets 3, that row is deleted too, and
        // the row added after the reopen gets 4.
        EXPECT_EQ(scalar(QStringLiteral("SELECT min(seq) FROM %1").arg(table)).toInteger(), highest + 2);
    }
}

} // namespace
} // namespace brivane::testing
