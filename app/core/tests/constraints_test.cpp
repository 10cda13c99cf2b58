// Foreign-key actions, defaults and CHECK constraints of the schema, as tables of cases.

#include "app/core/tests/database_fixture.h"

#include <sqlite3.h>

namespace brivane::testing {
namespace {

// gtest builds a new fixture for each TEST_F, so each test starts from these rows in its own
// database, and what one test changes cannot reach another.
class ConstraintsTest : public DatabaseTest {
protected:
    // A small library touching every foreign key: folders f1 > f2 > f3, notebook n1 in f3 with
    // a photo cover a1, page p1 (background a1) with a stroke, text, image, PDF and ink text,
    // a tag, a version with an asset, a recording with its children and a stroke link, the
    // shared rows, and a subject in f2 with an event, a task and a focus session.
    void SetUp() override
    {
        // The base opens the database, and exec below runs on it, so this call comes first.
        DatabaseTest::SetUp();
        // The order matters: foreign keys are enforced as rows go in, so a parent must precede its
        // children. a1 comes before n1, which uses it as cover, n1 before p1, and both s1 and r1
        // before the stroke_audio row that joins them. f9 hangs under no other folder, so it can
        // outlive the deletion of f1.
        for (
            const char* sql : {
                "INSERT INTO folders (id, name, parent_id, created_at) VALUES ('f1', 'A', NULL, 0), ('f2', 'B', 'f1', 0), ('f3', 'C', 'f2', 0), ('f9', 'Other', NULL, 0)",
                "INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES ('a1', 'image', 'assets/a1.png', 10, 0)",
                "INSERT INTO notebooks (id, title, folder_id, created_at, updated_at, cover_asset_id) VALUES ('n1', 'Physics', 'f3', 0, 0, 'a1')",
                "INSERT INTO pages (id, notebook_id, page_index, background, background_asset_id, background_page_number) VALUES ('p1', 'n1', 0, 'image', 'a1', 3)",
                "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES ('s1', 'p1', 0, 'pen', 0, 1.0, x'01')",
                "INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) VALUES ('t1', 'p1', 0, 0, 10, 'hello', 'sans', 12, 0)",
                "INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) VALUES ('i1', 'p1', 'a1', 0, 0, 1, 1, 0)",
                "INSERT INTO pdf_page_texts (page_id, body) VALUES ('p1', 'pdf')",
                "INSERT INTO ink_page_texts (page_id, body, signature) VALUES ('p1', 'ink', 'it|1')",
                "INSERT INTO tags (id, name) VALUES ('g1', 'exam')",
                "INSERT INTO notebook_tags (notebook_id, tag_id) VALUES ('n1', 'g1')",
                "INSERT INTO notebook_versions (id, notebook_id, created_at, page_count, stroke_count, hash, data) VALUES ('v1', 'n1', 0, 1, 1, 'h', x'00')",
                "INSERT INTO notebook_version_assets (version_id, asset_id) VALUES ('v1', 'a1')",
                "INSERT INTO recordings (id, title, created_at, status, notebook_id) VALUES ('r1', 'Lecture', 0, 'saved', 'n1')",
                "INSERT INTO recording_segments (recording_id, seq, path) VALUES ('r1', 0, 'recordings/r1/000.aac')",
                "INSERT INTO recording_marks (id, recording_id, at_ms) VALUES ('m1', 'r1', 5)",
                "INSERT INTO transcript_segments (recording_id, start_ms, end_ms, content) VALUES ('r1', 0, 10, 'words')",
                "INSERT INTO stroke_audio (stroke_id, recording_id, at_ms) VALUES ('s1', 'r1', 3)",
                "INSERT INTO shared_links (notebook_id, member_id, token, role, my_name) VALUES ('n1', 'me', 't', 'owner', 'Ann')",
                "INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, created_at) VALUES ('c1', 'n1', 'p1', 'me', 'Ann', 'hi', 0)",
                "INSERT INTO shared_blocked (notebook_id, member_id) VALUES ('n1', 'troll')",
                "INSERT INTO shared_assets (notebook_id, asset_id) VALUES ('n1', 'a1')",
                "INSERT INTO subjects (id, name, color_argb, folder_id, created_at) VALUES ('sub1', 'Math', 0, 'f2', 0)",
                "INSERT INTO planner_events (id, title, kind, subject_id, start_at, end_at, created_at) VALUES ('e1', 'Exam', 'exam', 'sub1', 0, 1, 0)",
                "INSERT INTO planner_tasks (id, title, subject_id, event_id, created_at) VALUES ('k1', 'Study', 'sub1', 'e1', 0)",
                "INSERT INTO focus_sessions (id, kind, subject_id, task_id, started_at, planned_seconds, actual_seconds) VALUES ('fs1', 'pomodoro', 'sub1', 'k1', 0, 1500, 1400)",
            })
            exec(sql);
    }

    // How many rows each watched table holds, and the nullable references that may be cleared.
    QMap<QString, qint64> census()
    {
        QMap<QString, qint64> result;
        for (const char* table : {"folders",
                                  "notebooks",
                                  "pages",
                                  "strokes",
                                  "page_texts",
                                  "page_images",
                                  "pdf_page_texts",
                                  "ink_page_texts",
                                  "notebook_tags",
                                  "tags",
                                  "notebook_versions",
                                  "notebook_version_assets",
                                  "recordings",
                                  "recording_segments",
                                  "recording_marks",
                                  "transcript_segments",
                                  "stroke_audio",
                                  "shared_links",
                                  "shared_comments",
                                  "shared_blocked",
                                  "shared_assets",
                                  "subjects",
                                  "planner_events",
                                  "planner_tasks",
                                  "focus_sessions",
                                  "assets"})
            result[table] = count(table);
        return result;
    }
};

// One deletion and the state it must leave behind. Counts in rowsLeft cover the whole table, not
// just the rows tied to the deleted one, and a table that is not listed is not checked.
struct DeleteCase {
    const char* name;
    const char* statement;
    // Rows that must be gone (table -> rows left) and references that must read NULL.
    std::vector<std::pair<const char*, qint64>> rowsLeft;
    std::vector<const char*> nullChecks; // "SELECT ... " giving one value that must be NULL
    // These guard against clearing too much: a neighbouring column of a row whose reference was
    // cleared must keep its value.
    std::vector<const char*> keptChecks; // "SELECT ... " giving one value that must not be NULL
};

// Runs each deletion against the full library and compares what is left, so a foreign key whose
// action changes from cascade to set null, or the reverse, shows up as a wrong count or a wrong
// NULL.
TEST_F(ConstraintsTest, DeletesCascadeOrClearTheReferences)
{
    // Deleting f1 takes f2 and f3 with it level by level, which leaves f9 as the one folder, while
    // n1 and sub1 survive with no folder. Deleting a1 clears the cover and background references
    // but keeps page number 3, and the rows in page_images, notebook_version_assets and
    // shared_assets stay, still naming the lost asset. Deleting p1 reaches stroke_audio in two
    // steps, through s1, yet leaves r1. Deleting n1 keeps the recording and its segment and only
    // clears notebook_id. Planner deletions remove no dependent rows, they clear the one reference
    // to what was deleted.
    const std::vector<DeleteCase> cases = {
        {"folder tree",
         "DELETE FROM folders WHERE id = 'f1'",
         {{"folders", 1}, {"notebooks", 1}, {"subjects", 1}, {"pages", 1}},
         {"SELECT folder_id FROM notebooks WHERE id = 'n1'", "SELECT folder_id FROM subjects WHERE id = 'sub1'"},
         {}},
        {"asset",
         "DELETE FROM assets WHERE id = 'a1'",
         {{"assets", 0}, {"page_images", 1}, {"notebook_version_assets", 1}, {"shared_assets", 1}},
         {"SELECT cover_asset_id FROM notebooks WHERE id = 'n1'",
          "SELECT background_asset_id FROM pages WHERE id = 'p1'"},
         {"SELECT background_page_number FROM pages WHERE id = 'p1'", "SELECT background FROM pages WHERE id = 'p1'"}},
        {"notebook",
         "DELETE FROM notebooks WHERE id = 'n1'",
         {{"pages", 0},
          {"strokes", 0},
          {"page_texts", 0},
          {"page_images", 0},
          {"pdf_page_texts", 0},
          {"ink_page_texts", 0},
          {"notebook_tags", 0},
          {"tags", 1},
          {"notebook_versions", 0},
          {"notebook_version_assets", 0},
          {"stroke_audio", 0},
          {"shared_links", 0},
          {"shared_comments", 0},
          {"shared_blocked", 0},
          {"shared_assets", 0},
          {"recordings", 1},
          {"recording_segments", 1}},
         {"SELECT notebook_id FROM recordings WHERE id = 'r1'"},
         {}},
        {"page",
         "DELETE FROM pages WHERE id = 'p1'",
         {{"strokes", 0},
          {"page_texts", 0},
          {"page_images", 0},
          {"pdf_page_texts", 0},
          {"ink_page_texts", 0},
          {"stroke_audio", 0},
          {"recordings", 1},
          {"notebooks", 1}},
         {},
         {}},
        {"tag", "DELETE FROM tags WHERE id = 'g1'", {{"notebook_tags", 0}, {"notebooks", 1}}, {}, {}},
        {"stroke", "DELETE FROM strokes WHERE id = 's1'", {{"stroke_audio", 0}, {"recordings", 1}}, {}, {}},
        {"recording",
         "DELETE FROM recordings WHERE id = 'r1'",
         {{"recording_segments", 0},
          {"recording_marks", 0},
          {"transcript_segments", 0},
          {"stroke_audio", 0},
          {"strokes", 1}},
         {},
         {}},
        {"version",
         "DELETE FROM notebook_versions WHERE id = 'v1'",
         {{"notebook_version_assets", 0}, {"assets", 1}},
         {},
         {}},
        {"subject",
         "DELETE FROM subjects WHERE id = 'sub1'",
         {{"planner_events", 1}, {"planner_tasks", 1}, {"focus_sessions", 1}},
         {"SELECT subject_id FROM planner_events", "SELECT subject_id FROM planner_tasks",
          "SELECT subject_id FROM focus_sessions"},
         {"SELECT event_id FROM planner_tasks", "SELECT task_id FROM focus_sessions"}},
        {"event",
         "DELETE FROM planner_events WHERE id = 'e1'",
         {{"planner_tasks", 1}},
         {"SELECT event_id FROM planner_tasks"},
         {"SELECT subject_id FROM planner_tasks"}},
        {"task",
         "DELETE FROM planner_tasks WHERE id = 'k1'",
         {{"focus_sessions", 1}},
         {"SELECT task_id FROM focus_sessions"},
         {"SELECT subject_id FROM focus_sessions"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The savepoint gives every case the same starting rows. Without it the notebook case
        // would already have removed p1 and s1, and the page and stroke cases would then delete
        // nothing and pass or fail for the wrong reason.
        exec("SAVEPOINT deletecase");
        exec(c.statement);
        // EXPECT is used in these loops rather than ASSERT, because a failed ASSERT would leave
        // the test before the rollback and the remaining cases would not run.
        for (const auto& [table, rows] : c.rowsLeft)
            EXPECT_EQ(count(table), rows) << table;
        // scalar reads the first column of the first row, so a query without WHERE relies on the
        // table holding a single row, as planner_events does with e1.
        for (const char* check : c.nullChecks)
            EXPECT_TRUE(scalar(check).isNull()) << check;
        for (const char* check : c.keptChecks)
            EXPECT_FALSE(scalar(check).isNull()) << check;
        // ROLLBACK TO undoes the deletion and its cascades but keeps the savepoint itself on
        // SQLite's stack.
        exec("ROLLBACK TO deletecase");
        // RELEASE takes the savepoint off. Without it the transaction would stay open and the next
        // case would nest a second savepoint of the same name inside it.
        exec("RELEASE deletecase");
    }
}

// Pins down both sides: the references the schema enforces, and the columns that hold an id
// without a foreign key and so may name a row that does not exist.
TEST_F(ConstraintsTest, ReferencesToMissingRowsFail)
{
    // The other columns get acceptable values, so the missing parent is what SQLite reports. In
    // the shared_assets row a1 exists, which leaves notebook_id as the cause. The planner_tasks
    // row omits subject_id for the same reason, so only event_id can be refused. The stroke_audio
    // row names two missing parents and does not tell which one was refused.
    const char* failing[] = {
        "INSERT INTO folders (id, name, parent_id, created_at) VALUES ('x', 'x', 'nope', 0)",
        "INSERT INTO notebooks (id, title, folder_id, created_at, updated_at) VALUES ('x', 'x', 'nope', 0, 0)",
        "INSERT INTO subjects (id, name, color_argb, folder_id, created_at) VALUES ('x', 'x', 0, 'nope', 0)",
        "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES ('x', 'nope', 0, 'pen', 0, 1, x'')",
        "INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) VALUES ('x', 'nope', 0, 0, 0, '', 'sans', 1, 0)",
        "INSERT INTO stroke_audio (stroke_id, recording_id, at_ms) VALUES ('zz', 'nope', 0)",
        "INSERT INTO recording_segments (recording_id, seq, path) VALUES ('nope', 0, 'p')",
        "INSERT INTO planner_tasks (id, title, event_id, created_at) VALUES ('x', 'x', 'nope', 0)",
        "INSERT INTO focus_sessions (id, kind, task_id, started_at, planned_seconds, actual_seconds) VALUES ('x', 'free', 'nope', 0, 1, 1)",
        "INSERT INTO shared_links (notebook_id, member_id, token, role, my_name) VALUES ('nope', 'm', 't', 'owner', 'n')",
        "INSERT INTO shared_assets (notebook_id, asset_id) VALUES ('nope', 'a1')",
    };
    for (const char* sql : failing) {
        // If the statement goes through, failureOf records a test failure and returns a misuse
        // exception instead of throwing, so the loop still reaches the remaining statements.
        const SqlException e = failureOf(sql);
        // This is SQLite's extended code, 787 (19 + 3 * 256), not the plain SQLITE_CONSTRAINT, 19.
        // The database has to report extended codes for the comparison to hold.
        EXPECT_EQ(e.code(), SQLITE_CONSTRAINT_FOREIGNKEY) << sql << ": " << e.message().toStdString();
    }
    // Asset ids in shared_assets and page_images are free to dangle, which matches the asset
    // deletion above leaving such rows in place. A comment may likewise name an unknown page,
    // though its notebook must exist. The last row shows that a NULL parent satisfies the foreign
    // key. Ids such as c2 and i2 are new, so no primary key gets in the way.
    const char* accepted[] = {
        "INSERT INTO ink_changes (page_id, version) VALUES ('nope', 1)",
        "INSERT INTO shared_outbox (notebook_id, entity, entity_id, op) VALUES ('nope', 'page', 'x', 'upsert')",
        "INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, created_at) VALUES ('c2', 'n1', 'nope', 'm', 'a', 'b', 0)",
        "INSERT INTO shared_assets (notebook_id, asset_id) VALUES ('n1', 'nope')",
        "INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) VALUES ('i2', 'p1', 'nope', 0, 0, 1, 1, 0)",
        "INSERT INTO folders (id, name, parent_id, created_at) VALUES ('top', 'Top', NULL, 0)",
    };
    for (const char* sql : accepted)
        EXPECT_NO_THROW(exec(sql)) << sql;
}

// An insert that omits some columns, the query that reads them back, and the values they must
// hold.
struct DefaultCase {
    // May hold several statements separated by a semicolon and one space; the test splits the text
    // there and runs them in order.
    const char* insert;
    const char* read;
    // Matched by position with the columns that read selects; nullptr stands for a column that
    // must be NULL when omitted.
    std::vector<SqlValue> expected;
};

// Rows pile up here, since no case is rolled back. Each read must therefore find exactly its own
// row, by the id 'd', by seq = 7, or because the table holds just one row.
TEST_F(ConstraintsTest, ColumnsLeftOutTakeTheirDefaults)
{
    // The shared_links insert meets the n1 row from SetUp, so it takes the DO UPDATE branch and
    // changes member_id alone; the rev it reads is the default that row got in SetUp, where rev
    // was left out too. The two sync tables are emptied first so that id 1 is free and the new row
    // shows the defaults rather than stored values. Note that seen defaults to 1, unlike the other
    // flags, which start at 0.
    const std::vector<DefaultCase> cases = {
        {"INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('d', 'n1', 5, 'grid')",
         "SELECT width, height, background_asset_id, background_page_number FROM pages WHERE id = 'd'",
         {595.0, 842.0, nullptr, nullptr}},
        {"INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES ('d', 'p1', 1, 'pen', 0, 1, x'')",
         "SELECT pen_type, line_style FROM strokes WHERE id = 'd'",
         {"fountain", "solid"}},
        {"INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) VALUES ('d', 'p1', 0, 0, 1, '', 'sans', 1, 0)",
         "SELECT bold FROM page_texts WHERE id = 'd'",
         {0}},
        {"INSERT INTO recordings (id, title, created_at, status) VALUES ('d', 't', 0, 'recording')",
         "SELECT duration_ms, notebook_id FROM recordings WHERE id = 'd'",
         {0, nullptr}},
        {"INSERT INTO recording_segments (recording_id, seq, path) VALUES ('r1', 7, 'x')",
         "SELECT duration_ms, transcribed FROM recording_segments WHERE seq = 7",
         {0, 0}},
        {"INSERT INTO planner_events (id, title, kind, start_at, end_at, created_at) VALUES ('d', 't', 'other', 0, 0, 0)",
         "SELECT all_day, repeat_weekly FROM planner_events WHERE id = 'd'",
         {0, 0}},
        {"INSERT INTO planner_tasks (id, title, created_at) VALUES ('d', 't', 0)",
         "SELECT due_has_time, priority, done FROM planner_tasks WHERE id = 'd'",
         {0, "normal", 0}},
        {"INSERT INTO shared_links (notebook_id, member_id, token, role, my_name) VALUES ('n1', 'm', 't', 'viewer', 'x') "
         "ON CONFLICT (notebook_id) DO UPDATE SET member_id = excluded.member_id",
         "SELECT rev FROM shared_links",
         {0}},
        {"INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, created_at) VALUES ('d', 'n1', 'p1', 'm', 'a', 'b', 0)",
         "SELECT seen FROM shared_comments WHERE id = 'd'",
         {1}},
        {"DELETE FROM shared_sync_flag; INSERT INTO shared_sync_flag (id) VALUES (1)",
         "SELECT applying FROM shared_sync_flag",
         {0}},
        {"DELETE FROM planner_sync; INSERT INTO planner_sync (id) VALUES (1)",
         "SELECT enabled, applying, rev FROM planner_sync",
         {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insert);
        // Statements are run one per call, so "DELETE ...; INSERT ..." becomes two calls and the
        // other texts one. A semicolon followed by a space inside a quoted value would be cut as
        // well, so new cases must avoid it.
        for (const QString& statement : QString(c.insert).split("; "))
            exec(statement);
        const SqlRows rows = query(c.read);
        // This has to be ASSERT, since the loop below reads row 0. When it fails it ends the whole
        // test, including the cases still to come.
        ASSERT_EQ(rows.size(), 1);
        // Goes by the length of expected, so a column added to read is compared only once its
        // value is added there too.
        for (int i = 0; i < int(c.expected.size()); ++i)
            EXPECT_EQ(rows.at(0, i), c.expected[size_t(i)]) << rows.columns()[i].toStdString();
    }
}

// Each statement is meant to break one constraint, and the code tells which kind. Refused
// statements change nothing, so the rows from SetUp are still intact for the counts at the end.
TEST_F(ConstraintsTest, ChecksUniquesAndKeysRefuseBadRows)
{
    struct Case {
        const char* sql;
        // Extended result code, fine enough to tell a UNIQUE column from a PRIMARY KEY.
        int code;
    };
    // A CHECK runs only for rows that are written, so the UPDATEs without WHERE need SetUp to have
    // put a row in each of those tables; on an empty table they would succeed. The duplicates also
    // show what the keys are made of: the transcript row clashes although end_ms and content
    // differ, and the shared_links row although its member differs. Tag g2 has a new id, so it is
    // the name that clashes. The assets row omits byte_size, which has no default. planner_sync
    // already holds id 1 without any insert in SetUp.
    const std::vector<Case> cases = {
        {"UPDATE page_texts SET bold = 2", SQLITE_CONSTRAINT_CHECK},
        {"UPDATE page_texts SET bold = -1", SQLITE_CONSTRAINT_CHECK},
        {"UPDATE recording_segments SET transcribed = 2", SQLITE_CONSTRAINT_CHECK},
        {"UPDATE planner_events SET all_day = 2", SQLITE_CONSTRAINT_CHECK},
        {"UPDATE planner_events SET repeat_weekly = 5", SQLITE_CONSTRAINT_CHECK},
        {"UPDATE planner_tasks SET due_has_time = 3", SQLITE_CONSTRAINT_CHECK},
        {"UPDATE planner_tasks SET done = 9", SQLITE_CONSTRAINT_CHECK},
        {"UPDATE shared_comments SET seen = 2", SQLITE_CONSTRAINT_CHECK},
        {"INSERT INTO tags (id, name) VALUES ('g2', 'exam')", SQLITE_CONSTRAINT_UNIQUE},
        {"INSERT INTO notebook_tags (notebook_id, tag_id) VALUES ('n1', 'g1')", SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO pdf_page_texts (page_id, body) VALUES ('p1', 'again')", SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO ink_page_texts (page_id, body, signature) VALUES ('p1', 'again', 'x')",
         SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO transcript_segments (recording_id, start_ms, end_ms, content) VALUES ('r1', 0, 1, 'dup')",
         SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO shared_links (notebook_id, member_id, token, role, my_name) VALUES ('n1', 'm', 't', 'r', 'n')",
         SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO shared_blocked (notebook_id, member_id) VALUES ('n1', 'troll')", SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO planner_sync (id) VALUES (1)", SQLITE_CONSTRAINT_PRIMARYKEY},
        {"INSERT INTO study_docs (id, title, kind, engine, sources, created_at, updated_at) VALUES ('d', 't', 'quiz', 'cloud', '[]', 0, 0)",
         SQLITE_CONSTRAINT_NOTNULL},
        {"INSERT INTO assets (id, kind, relative_path, created_at) VALUES ('d', 'pdf', 'x', 0)",
         SQLITE_CONSTRAINT_NOTNULL},
        {"UPDATE folders SET name = NULL", SQLITE_CONSTRAINT_NOTNULL},
    };
    for (const auto& c : cases) {
        const SqlException e = failureOf(c.sql);
        // Tells an error raised by SQLite from the misuse exception that failureOf returns when
        // nothing was thrown.
        EXPECT_EQ(e.kind(), SqlFailure::sqlite);
        EXPECT_EQ(e.code(), c.code) << c.sql << ": " << e.message().toStdString();
    }
    // Accepted: a case-only difference in a tag, any integer in the sync flags, INSERT OR IGNORE.
    EXPECT_NO_THROW(exec("INSERT INTO tags (id, name) VALUES ('g3', 'Exam')"));
    // No CHECK limits these columns to 0 and 1, in contrast to flags such as bold or done, so code
    // reading them can meet other integers.
    EXPECT_NO_THROW(exec("UPDATE planner_sync SET enabled = 7, applying = -3"));
    EXPECT_NO_THROW(exec("UPDATE shared_sync_flag SET applying = 5"));
    // OR IGNORE drops a row that clashes with a key and raises no error, whereas the same plain
    // INSERT was refused above.
    exec("INSERT OR IGNORE INTO notebook_tags (notebook_id, tag_id) VALUES ('n1', 'g1')");
    exec("INSERT OR IGNORE INTO pdf_page_texts (page_id, body) VALUES ('p1', 'second')");
    // Still the single row from SetUp: neither the refused insert nor the ignored one added
    // another.
    EXPECT_EQ(count("notebook_tags"), 1);
    // The first text stays, which shows that the clash skips the new row and does not replace the
    // old one.
    EXPECT_EQ(scalar("SELECT body FROM pdf_page_texts").text(), "pdf");
}

} // namespace
} // namespace brivane::testing
