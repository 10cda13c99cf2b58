/*
 * Supplies the schema data that snapshots are read from: one list of tables and one of indexes and
 * triggers, both built on first use and handed out by const reference. Four small builders set the
 * kind of each entry and the fields that its sort leaves null, so that the lists read as rows. No
 * version is chosen here; SchemaSnapshot and SnapshotTable compare createdIn and addedIn with the
 * version they were made for. Order within the lists is data as well, since entities() keeps it
 * for tables and within each kind of statement.
 */
#include "app/core/migrations/schema_snapshot.h"

// The definitions of every snapshot version. The texts are frozen: they are what the steps of
// earlier releases wrote and must never follow later changes of the current schema. Tables
// stand in creation order, each after the tables its references name; a column's version is
// given where a later step adds it to an existing table.

namespace brivane {

namespace {

using T = SnapshotType;

// Builds an ordinary table. A column written without a version gets addedIn 1, meaning it is as
// old as the table and not that it dates from version 1: subjects is created in 5 and its columns
// all carry 1, so they pass the addedIn test at every version that has the table. A number is
// needed only for a column that a later step adds, such as skipped_days with 6 in planner_events
// of 5. The last argument is the table-level key clause; shared_outbox, ink_changes and
// planner_outbox pass null because their key stands on a column.
SnapshotTableDef table(const char* name, int createdIn, std::vector<SnapshotColumn> columns, const char* constraint)
{
    // The texts are stored as bare pointers, so they have to outlive the lists; string literals
    // do, while a pointer into a temporary QByteArray or std::string would dangle. Only the column
    // vector owns memory, and moving it saves one copy of the columns. The returned object is
    // itself copied again when the static vector is filled from its initializer list, so pointers
    // to a definition, such as those SnapshotTable keeps, must be taken from the finished list and
    // not from a builder's result. The final null is module, which only full-text tables have.
    return SnapshotTableDef{name, createdIn, SnapshotTableKind::plain, std::move(columns), constraint, nullptr};
}

// Builds an FTS5 table, which takes its columns and options from the module text. All four such
// texts use content='...' with content_rowid='rowid': the index keeps no copy of the text but
// reads it from the named table by rowid. That table stands earlier in the list, as page_texts
// does before page_text_fts. SQLite does not keep such an index in step with its content table by
// itself; that takes triggers or a rebuild. The column name is given twice, as an argument and
// inside the module text, and nothing compares the two.
SnapshotTableDef fullText(const char* name, int createdIn, const char* column, const char* module)
{
    // The single column entry is not read by snapshotCreateTableSql, which writes full-text tables
    // from name and module alone. It lets columns() and column() answer for these tables too, for
    // example column("content") on transcript_fts. Its type is nominal, as FTS5 columns are
    // declared without one. The entry has no version, so it belongs to the table from the start; a
    // change to the indexed columns would need a new table, because SQLite cannot run ALTER TABLE
    // ADD COLUMN on a virtual table. The null before module is tableConstraint, as keys are not
    // declared on an FTS5 table.
    return SnapshotTableDef{name, createdIn, SnapshotTableKind::fullText, {{column, T::text, ""}}, nullptr, module};
}

// Describes an index. The SQL is run as written, so name and table only repeat what it says:
// statement() searches by name, and a name that differed from the one in the text would fetch an
// index that the database knows under another name. The CREATE INDEX texts have no IF NOT EXISTS,
// unlike those that snapshotCreateTableSql writes, so running one against a database that already
// has the index fails in SQLite. createdIn must not be below that of the table:
// planner_events_by_start carries 5 because planner_events appears in 5, and entities() of version
// 4 must list neither.
SnapshotStatementDef index(const char* name, const char* table, int createdIn, const char* sql)
{
    // The kind decides where the entry comes out: entities() walks the statement list once for
    // index and once for trigger, so an entry of any other kind would be left out there while
    // statement() would still find it. statement() does not look at the kind at all, which means
    // that an index and a trigger must not share a name; the earlier entry would hide the later
    // one. Names are compared exactly, including case, though SQLite itself treats identifiers
    // without regard to ASCII case.
    return SnapshotStatementDef{SnapshotEntityKind::index, name, table, createdIn, sql};
}

// Describes a trigger. table is the one whose rows fire it, not the one it writes to. createdIn
// follows the newest table that the body or the WHEN clause uses, so it can be far later than the
// firing table's own: pages exists from version 1, but shared_pages_insert carries 14, since
// shared_sync_flag, shared_links and shared_outbox first appear there. In the same way
// planner_subjects_insert carries 17 although subjects dates from 5. SQLite accepts a CREATE
// TRIGGER that names an absent table in its body and fails only when the trigger fires, so a
// version set too low would show up late.
SnapshotStatementDef trigger(const char* name, const char* table, int createdIn, const char* sql)
{
    // A trigger text holds semicolons between BEGIN and END, so it has to reach SQLite as one
    // statement; code that cut it at each semicolon would send a broken CREATE TRIGGER. The row
    // aliases depend on the event: SQLite offers only new in an insert trigger and only old in a
    // delete trigger, hence old.id and old.page_id in the delete texts. The insert and update
    // triggers that fill an outbox queue the same 'upsert' with the row's id and no column values,
    // so whoever reads the outbox has to look up the row itself.
    return SnapshotStatementDef{SnapshotEntityKind::trigger, name, table, createdIn, sql};
}

} // namespace

// Each table appears once, however many versions changed it. SchemaSnapshot(2) sees the seven
// tables with createdIn 1; its strokes already has pen_type and line_style, while its pages has
// six columns, and width and height join at 3. Column order is the order of a freshly created
// table. A column added with snapshotAddColumnSql goes to the end in SQLite, so skipped_days
// stands before reminder_minutes in a planner_events created at version 6 but last in one created
// at 5 and then altered. Statements against these tables should therefore name their columns and
// not count on position.
const std::vector<SnapshotTableDef>& snapshotTableDefs()
{
    // Built once, on the first call; the language makes other threads wait until it is complete.
    // Columns with a later version have to satisfy SQLite's ADD COLUMN on a table with rows: a NOT
    // NULL column needs a default that is not null, as width has 595.0, and one with REFERENCES
    // must default to NULL while foreign keys are enforced, as cover_asset_id does. The default
    // also fills existing rows: seen gets 1, so comments stored before version 16 count as seen,
    // and transcribed gets 0. UNIQUE and PRIMARY KEY columns cannot be added this way.
    static const std::vector<SnapshotTableDef> tables = {
        table("folders", 1,
              {
                  {"id", T::text, "NOT NULL"},
                  {"name", T::text, "NOT NULL"},
                  {"parent_id", T::text, "NULL REFERENCES folders(id)ON DELETE CASCADE"},
                  {"created_at", T::integer, "NOT NULL"},
                  {"color_argb", T::integer, "NULL", 4},
              },
              "PRIMARY KEY(id)"),
        table("assets", 1,
              {
                  {"id", T::text, "NOT NULL"},
                  {"kind", T::text, "NOT NULL"},
                  {"relative_path", T::text, "NOT NULL"},
                  {"original_name", T::text, "NULL"},
                  {"byte_size", T::integer, "NOT NULL"},
                  {"created_at", T::integer, "NOT NULL"},
              },
              "PRIMARY KEY(id)"),
        table("notebooks", 1,
              {
                  {"id", T::text, "NOT NULL"},
                  {"title", T::text, "NOT NULL"},
                  {"folder_id", T::text, "NULL REFERENCES folders(id)ON DELETE SET NULL"},
                  {"created_at", T::integer, "NOT NULL"},
                  {"updated_at", T::integer, "NOT NULL"},
                  {"cover", T::text, "NULL", 4},
                  {"cover_asset_id", T::text, "NULL REFERENCES assets(id)ON DELETE SET NULL", 4},
              },
              "PRIMARY KEY(id)"),
        table("pages", 1,
              {
                  {"id", T::text, "NOT NULL"},
                  {"notebook_id", T::text, "NOT NULL REFERENCES notebooks(id)ON DELETE CASCADE"},
                  {"page_index", T::integer, "NOT NULL"},
                  {"background", T::text, "NOT NULL"},
                  {"background_asset_id", T::text, "NULL REFERENCES assets(id)ON DELETE SET NULL"},
                  {"background_page_number", T::integer, "NULL"},
                  {"width", T::real, "NOT NULL DEFAULT 595.0", 3},
                  {"height", T::real, "NOT NULL DEFAULT 842.0", 3},
              },
              "PRIMARY KEY(id)"),
        table("tags", 1,
              {
                  {"id", T::text, "NOT NULL"},
                  {"name", T::text, "NOT NULL UNIQUE"},
              },
              "PRIMARY KEY(id)"),
        table("notebook_tags", 1,
              {
                  {"notebook_id", T::text, "NOT NULL REFERENCES notebooks(id)ON DELETE CASCADE"},
                  {"tag_id", T::text, "NOT NULL REFERENCES tags(id)ON DELETE CASCADE"},
              },
              "PRIMARY KEY(notebook_id, tag_id)"),
        table("strokes", 1,
              {
                  {"id", T::text, "NOT NULL"},
                  {"page_id", T::text, "NOT NULL REFERENCES pages(id)ON DELETE CASCADE"},
                  {"z_index", T::integer, "NOT NULL"},
                  {"tool", T::text, "NOT NULL"},
                  {"color_argb", T::integer, "NOT NULL"},
                  {"base_width", T::real, "NOT NULL"},
                  {"points", T::blob, "NOT NULL"},
                  {"pen_type", T::text, "NOT NULL DEFAULT 'fountain'", 2},
                  {"line_style", T::text, "NOT NULL DEFAULT 'solid'", 2},
              },
              "PRIMARY KEY(id)"),
        table("subjects", 5,
              {
                  {"id", T::text, "NOT NULL"},
                  {"name", T::text, "NOT NULL"},
                  {"color_argb", T::integer, "NOT NULL"},
                  {"folder_id", T::text, "NULL REFERENCES folders(id)ON DELETE SET NULL"},
                  {"created_at", T::integer, "NOT NULL"},
              },
              "PRIMARY KEY(id)"),
        table("planner_events", 5,
              {
                  {"id", T::text, "NOT NULL"},
                  {"title", T::text, "NOT NULL"},
                  {"kind", T::text, "NOT NULL"},
                  {"subject_id", T::text, "NULL REFERENCES subjects(id)ON DELETE SET NULL"},
                  {"start_at", T::integer, "NOT NULL"},
                  {"end_at", T::integer, "NOT NULL"},
                  {"all_day", T::integer, "NOT NULL DEFAULT 0 CHECK (all_day IN (0, 1))"},
                  {"location", T::text, "NULL"},
                  {"notes", T::text, "NULL"},
                  {"repeat_weekly", T::integer, "NOT NULL DEFAULT 0 CHECK (repeat_weekly IN (0, 1))"},
                  {"repeat_until", T::integer, "NULL"},
                  {"skipped_days", T::text, "NULL", 6},
                  {"reminder_minutes", T::integer, "NULL"},
                  {"created_at", T::integer, "NOT NULL"},
              },
              "PRIMARY KEY(id)"),
        table("planner_tasks", 5,
              {
                  {"id", T::text, "NOT NULL"},
                  {"title", T::text, "NOT NULL"},
                  {"notes", T::text, "NULL"},
                  {"subject_id", T::text, "NULL REFERENCES subjects(id)ON DELETE SET NULL"},
                  {"event_id", T::text, "NULL REFERENCES planner_events(id)ON DELETE SET NULL"},
                  {"due_at", T::integer, "NULL"},
                  {"due_has_time", T::integer, "NOT NULL DEFAULT 0 CHECK (due_has_time IN (0, 1))"},
                  {"priority", T::text, "NOT NULL DEFAULT 'normal'"},
                  {"done", T::integer, "NOT NULL DEFAULT 0 CHECK (done IN (0, 1))"},
                  {"completed_at", T::integer, "NULL"},
                  {"reminder_minutes", T::integer, "NULL"},
                  {"created_at", T::integer, "NOT NULL"},
              },
              "PRIMARY KEY(id)"),
        table("focus_sessions", 5,
              {
                  {"id", T::text, "NOT NULL"},
                  {"kind", T::text, "NOT NULL"},
                  {"subject_id", T::text, "NULL REFERENCES subjects(id)ON DELETE SET NULL"},
                  {"task_id", T::text, "NULL REFERENCES planner_tasks(id)ON DELETE SET NULL"},
                  {"started_at", T::integer, "NOT NULL"},
                  {"planned_seconds", T::integer, "NOT NULL"},
                  {"actual_seconds", T::integer, "NOT NULL"},
              },
              "PRIMARY KEY(id)"),
        table("recordings", 7,
              {
                  {"id", T::text, "NOT NULL"},
                  {"title", T::text, "NOT NULL"},
                  {"created_at", T::integer, "NOT NULL"},
                  {"duration_ms", T::integer, "NOT NULL DEFAULT 0"},
                  {"status", T::text, "NOT NULL"},
                  {"notebook_id", T::text, "NULL REFERENCES notebooks(id)ON DELETE SET NULL"},
              },
              "PRIMARY KEY(id)"),
        table("recording_segments", 7,
              {
                  {"recording_id", T::text, "NOT NULL REFERENCES recordings(id)ON DELETE CASCADE"},
                  {"seq", T::integer, "NOT NULL"},
                  {"path", T::text, "NOT NULL"},
                  {"duration_ms", T::integer, "NOT NULL DEFAULT 0"},
                  {"transcribed", T::integer, "NOT NULL DEFAULT 0 CHECK (transcribed IN (0, 1))", 8},
              },
              "PRIMARY KEY(recording_id, seq)"),
        table("recording_marks", 7,
              {
                  {"id", T::text, "NOT NULL"},
                  {"recording_id", T::text, "NOT NULL REFERENCES recordings(id)ON DELETE CASCADE"},
                  {"at_ms", T::integer, "NOT NULL"},
                  {"label", T::text, "NULL"},
              },
              "PRIMARY KEY(id)"),
        table("transcript_segments", 7,
              {
                  {"recording_id", T::text, "NOT NULL REFERENCES recordings(id)ON DELETE CASCADE"},
                  {"start_ms", T::integer, "NOT NULL"},
                  {"end_ms", T::integer, "NOT NULL"},
                  {"content", T::text, "NOT NULL"},
              },
              "PRIMARY KEY(recording_id, start_ms)"),
        table("stroke_audio", 9,
              {
                  {"stroke_id", T::text, "NOT NULL REFERENCES strokes(id)ON DELETE CASCADE"},
                  {"recording_id", T::text, "NOT NULL REFERENCES recordings(id)ON DELETE CASCADE"},
                  {"at_ms", T::integer, "NOT NULL"},
              },
              "PRIMARY KEY(stroke_id)"),
        table("study_docs", 10,
              {
                  {"id", T::text, "NOT NULL"},
                  {"title", T::text, "NOT NULL"},
                  {"kind", T::text, "NOT NULL"},
                  {"engine", T::text, "NOT NULL"},
                  {"sources", T::text, "NOT NULL"},
                  {"content", T::text, "NOT NULL"},
                  {"created_at", T::integer, "NOT NULL"},
                  {"updated_at", T::integer, "NOT NULL"},
              },
              "PRIMARY KEY(id)"),
        table("page_texts", 11,
              {
                  {"id", T::text, "NOT NULL"},
                  {"page_id", T::text, "NOT NULL REFERENCES pages(id)ON DELETE CASCADE"},
                  {"x", T::real, "NOT NULL"},
                  {"y", T::real, "NOT NULL"},
                  {"width", T::real, "NOT NULL"},
                  {"body", T::text, "NOT NULL"},
                  {"font", T::text, "NOT NULL"},
                  {"font_size", T::real, "NOT NULL"},
                  {"color_argb", T::integer, "NOT NULL"},
                  {"bold", T::integer, "NOT NULL DEFAULT 0 CHECK (bold IN (0, 1))"},
              },
              "PRIMARY KEY(id)"),
        table("pdf_page_texts", 12,
              {
                  {"page_id", T::text, "NOT NULL REFERENCES pages(id)ON DELETE CASCADE"},
                  {"body", T::text, "NOT NULL"},
              },
              "PRIMARY KEY(page_id)"),
        fullText(
            "transcript_fts", 12, "content",
            "fts5(content, content='transcript_segments', content_rowid='rowid', tokenize='unicode61 remove_diacritics 2')"),
        fullText("page_text_fts", 12, "body",
                 "fts5(body, content='page_texts', content_rowid='rowid', tokenize='unicode61 remove_diacritics 2')"),
        fullText(
            "pdf_text_fts", 12, "body",
            "fts5(body, content='pdf_page_texts', content_rowid='rowid', tokenize='unicode61 remove_diacritics 2')"),
        table("notebook_versions", 13,
              {
                  {"id", T::text, "NOT NULL"},
                  {"notebook_id", T::text, "NOT NULL REFERENCES notebooks(id)ON DELETE CASCADE"},
                  {"created_at", T::integer, "NOT NULL"},
                  {"page_count", T::integer, "NOT NULL"},
                  {"stroke_count", T::integer, "NOT NULL"},
                  {"hash", T::text, "NOT NULL"},
                  {"data", T::blob, "NOT NULL"},
              },
              "PRIMARY KEY(id)"),
        table("notebook_version_assets", 13,
              {
                  {"version_id", T::text, "NOT NULL REFERENCES notebook_versions(id)ON DELETE CASCADE"},
                  {"asset_id", T::text, "NOT NULL"},
              },
              "PRIMARY KEY(version_id, asset_id)"),
        table("shared_links", 14,
              {
                  {"notebook_id", T::text, "NOT NULL REFERENCES notebooks(id)ON DELETE CASCADE"},
                  {"member_id", T::text, "NOT NULL"},
                  {"token", T::text, "NOT NULL"},
                  {"role", T::text, "NOT NULL"},
                  {"my_name", T::text, "NOT NULL"},
                  {"rev", T::integer, "NOT NULL DEFAULT 0"},
                  {"last_sync_at", T::integer, "NULL"},
                  {"last_error", T::text, "NULL"},
              },
              "PRIMARY KEY(notebook_id)"),
        table("shared_outbox", 14,
              {
                  {"seq", T::integer, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
                  {"notebook_id", T::text, "NOT NULL"},
                  {"entity", T::text, "NOT NULL"},
                  {"entity_id", T::text, "NOT NULL"},
                  {"page_id", T::text, "NULL"},
                  {"op", T::text, "NOT NULL"},
              },
              nullptr),
        table("shared_comments", 14,
              {
                  {"id", T::text, "NOT NULL"},
                  {"notebook_id", T::text, "NOT NULL REFERENCES notebooks(id)ON DELETE CASCADE"},
                  {"page_id", T::text, "NOT NULL"},
                  {"member_id", T::text, "NOT NULL"},
                  {"author", T::text, "NOT NULL"},
                  {"body", T::text, "NOT NULL"},
                  {"created_at", T::integer, "NOT NULL"},
                  {"seen", T::integer, "NOT NULL DEFAULT 1 CHECK (seen IN (0, 1))", 16},
              },
              "PRIMARY KEY(id)"),
        table("shared_blocked", 14,
              {
                  {"notebook_id", T::text, "NOT NULL REFERENCES notebooks(id)ON DELETE CASCADE"},
                  {"member_id", T::text, "NOT NULL"},
              },
              "PRIMARY KEY(notebook_id, member_id)"),
        table("shared_assets", 14,
              {
                  {"notebook_id", T::text, "NOT NULL REFERENCES notebooks(id)ON DELETE CASCADE"},
                  {"asset_id", T::text, "NOT NULL"},
              },
              "PRIMARY KEY(notebook_id, asset_id)"),
        table("shared_sync_flag", 14,
              {
                  {"id", T::integer, "NOT NULL"},
                  {"applying", T::integer, "NOT NULL DEFAULT 0"},
              },
              "PRIMARY KEY(id)"),
        table("ink_page_texts", 15,
              {
                  {"page_id", T::text, "NOT NULL REFERENCES pages(id)ON DELETE CASCADE"},
                  {"body", T::text, "NOT NULL"},
                  {"signature", T::text, "NOT NULL"},
              },
              "PRIMARY KEY(page_id)"),
        table("ink_changes", 15,
              {
                  {"page_id", T::text, "NOT NULL PRIMARY KEY"},
                  {"version", T::integer, "NOT NULL"},
              },
              nullptr),
        fullText(
            "ink_text_fts", 15, "body",
            "fts5(body, content='ink_page_texts', content_rowid='rowid', tokenize='unicode61 remove_diacritics 2')"),
        table("planner_sync", 17,
              {
                  {"id", T::integer, "NOT NULL"},
                  {"enabled", T::integer, "NOT NULL DEFAULT 0"},
                  {"applying", T::integer, "NOT NULL DEFAULT 0"},
                  {"rev", T::integer, "NOT NULL DEFAULT 0"},
              },
              "PRIMARY KEY(id)"),
        table("planner_outbox", 17,
              {
                  {"seq", T::integer, "NOT NULL PRIMARY KEY AUTOINCREMENT"},
                  {"entity", T::text, "NOT NULL"},
                  {"entity_id", T::text, "NOT NULL"},
                  {"op", T::text, "NOT NULL"},
              },
              nullptr),
        table("page_images", 18,
              {
                  {"id", T::text, "NOT NULL"},
                  {"page_id", T::text, "NOT NULL REFERENCES pages(id)ON DELETE CASCADE"},
                  {"asset_id", T::text, "NOT NULL"},
                  {"x", T::real, "NOT NULL"},
                  {"y", T::real, "NOT NULL"},
                  {"width", T::real, "NOT NULL"},
                  {"height", T::real, "NOT NULL"},
                  {"z_index", T::integer, "NOT NULL"},
              },
              "PRIMARY KEY(id)"),
    };
    // Callers may keep pointers into this vector, as SnapshotTable and SnapshotEntity do, because
    // it is const and lives until the program ends. References show what disappears together:
    // deleting a notebook cascades to its pages and on to their strokes, while recordings only
    // lose notebook_id, provided foreign keys are switched on for the connection. shared_outbox,
    // planner_outbox and ink_changes declare no references, so their rows outlast the notebook,
    // page or task they name; a queued 'delete' depends on that. Both outboxes use AUTOINCREMENT,
    // which SQLite allows only on an INTEGER PRIMARY KEY column, and which keeps seq values from
    // being reused.
    return tables;
}

// Indexes, then triggers (insert, update, delete within each group), each by the version whose
// step creates it. The two indexes of version 1 exist before any step.
const std::vector<SnapshotStatementDef>& snapshotStatementDefs()
{
    // The shared triggers queue a change only while applying is 0 in row 1 of shared_sync_flag and
    // the notebook has a row in shared_links. A missing flag row gives NULL = 0, which is not
    // true, so nothing is queued until that row exists. Strokes, texts and images know only their
    // page, so they find the notebook through pages, and a page already gone yields no entry.
    // shared_notebook_title fires for title alone. The ink triggers count instead: the first pen
    // stroke of a page inserts version 1, the next raises it to 2.
    static const std::vector<SnapshotStatementDef>
        statements =
            {
                index("pages_by_notebook", "pages", 1,
                      R"sql(CREATE INDEX pages_by_notebook ON pages (notebook_id, page_index))sql"),
                index("strokes_by_page", "strokes", 1,
                      R"sql(CREATE INDEX strokes_by_page ON strokes (page_id, z_index))sql"),
                index("planner_events_by_start", "planner_events", 5,
                      R"sql(CREATE INDEX planner_events_by_start ON planner_events (start_at))sql"),
                index("stroke_audio_by_recording", "stroke_audio", 9,
                      R"sql(CREATE INDEX stroke_audio_by_recording ON stroke_audio (recording_id))sql"),
                index("page_texts_by_page", "page_texts", 11,
                      R"sql(CREATE INDEX page_texts_by_page ON page_texts (page_id))sql"),
                index("notebook_versions_by_notebook", "notebook_versions", 13,
                      R"sql(CREATE INDEX notebook_versions_by_notebook ON notebook_versions (notebook_id))sql"),
                index("shared_outbox_by_notebook", "shared_outbox", 14,
                      R"sql(CREATE INDEX shared_outbox_by_notebook ON shared_outbox (notebook_id))sql"),
                index("shared_comments_by_page", "shared_comments", 14,
                      R"sql(CREATE INDEX shared_comments_by_page ON shared_comments (notebook_id, page_id))sql"),
                trigger(
                    "shared_pages_insert", "pages", 14,
                    R"sql(CREATE TRIGGER shared_pages_insert AFTER INSERT ON pages WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 AND EXISTS (SELECT 1 FROM shared_links WHERE notebook_id = new.notebook_id) BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES (new.notebook_id, 'page', new.id, new.id, 'upsert');END)sql"),
                trigger(
                    "shared_pages_update", "pages", 14,
                    R"sql(CREATE TRIGGER shared_pages_update AFTER UPDATE ON pages WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 AND EXISTS (SELECT 1 FROM shared_links WHERE notebook_id = new.notebook_id) BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES (new.notebook_id, 'page', new.id, new.id, 'upsert');END)sql"),
                trigger(
                    "shared_pages_delete", "pages", 14,
                    R"sql(CREATE TRIGGER shared_pages_delete AFTER DELETE ON pages WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 AND EXISTS (SELECT 1 FROM shared_links WHERE notebook_id = old.notebook_id) BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES (old.notebook_id, 'page', old.id, old.id, 'delete');END)sql"),
                trigger(
                    "shared_strokes_insert", "strokes", 14,
                    R"sql(CREATE TRIGGER shared_strokes_insert AFTER INSERT ON strokes WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'stroke', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
                trigger(
                    "shared_strokes_update", "strokes", 14,
                    R"sql(CREATE TRIGGER shared_strokes_update AFTER UPDATE ON strokes WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'stroke', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
                trigger(
                    "shared_strokes_delete", "strokes", 14,
                    R"sql(CREATE TRIGGER shared_strokes_delete AFTER DELETE ON strokes WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'stroke', old.id, old.page_id, 'delete' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = old.page_id;END)sql"),
                trigger(
                    "shared_texts_insert", "page_texts", 14,
                    R"sql(CREATE TRIGGER shared_texts_insert AFTER INSERT ON page_texts WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'text', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
                trigger(
                    "shared_texts_update", "page_texts", 14,
                    R"sql(CREATE TRIGGER shared_texts_update AFTER UPDATE ON page_texts WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'text', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
                trigger(
                    "shared_texts_delete", "page_texts", 14,
                    R"sql(CREATE TRIGGER shared_texts_delete AFTER DELETE ON page_texts WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'text', old.id, old.page_id, 'delete' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = old.page_id;END)sql"),
                trigger(
                    "shared_notebook_title", "notebooks", 14,
                    R"sql(CREATE TRIGGER shared_notebook_title AFTER UPDATE OF title ON notebooks WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 AND EXISTS (SELECT 1 FROM shared_links WHERE notebook_id = new.id) BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES (new.id, 'notebook', new.id, NULL, 'upsert');END)sql"),
                trigger(
                    "ink_changes_insert", "strokes", 15,
                    R"sql(CREATE TRIGGER ink_changes_insert AFTER INSERT ON strokes WHEN new.tool = 'pen' BEGIN INSERT INTO ink_changes (page_id, version) VALUES (new.page_id, 1) ON CONFLICT (page_id) DO UPDATE SET version = version + 1;END)sql"),
                trigger(
                    "ink_changes_update",
                    "strokes", 15, R"sql(CREATE TRIGGER ink_changes_update AFTER UPDATE ON strokes WHEN old.tool = 'pen' OR new.tool = 'pen' BEGIN INSERT INTO ink_changes (page_id, version) VALUES (new.page_id, 1) ON CONFLICT (page_id) DO UPDATE SET version = version + 1;END)sql"),
                trigger(
                    "ink_changes_delete", "strokes", 15,
                    R"sql(CREATE TRIGGER ink_changes_delete AFTER DELETE ON strokes WHEN old.tool = 'pen' BEGIN INSERT INTO ink_changes (page_id, version) VALUES (old.page_id, 1) ON CONFLICT (page_id) DO UPDATE SET version = version + 1;END)sql"),
                trigger(
                    "planner_subjects_insert", "subjects", 17,
                    R"sql(CREATE TRIGGER planner_subjects_insert AFTER INSERT ON subjects WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('subject', new.id, 'upsert');END)sql"),
                trigger(
                    "planner_subjects_update", "subjects", 17,
                    R"sql(CREATE TRIGGER planner_subjects_update AFTER UPDATE ON subjects WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('subject', new.id, 'upsert');END)sql"),
                trigger(
                    "planner_subjects_delete", "subjects", 17,
                    R"sql(CREATE TRIGGER planner_subjects_delete AFTER DELETE ON subjects WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('subject', old.id, 'delete');END)sql"),
                trigger(
                    "planner_events_insert", "planner_events", 17,
                    R"sql(CREATE TRIGGER planner_events_insert AFTER INSERT ON planner_events WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('event', new.id, 'upsert');END)sql"),
                trigger(
                    "planner_events_update", "planner_events", 17,
                    R"sql(CREATE TRIGGER planner_events_update AFTER UPDATE ON planner_events WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('event', new.id, 'upsert');END)sql"),
                trigger(
                    "planner_events_delete", "planner_events", 17,
                    R"sql(CREATE TRIGGER planner_events_delete AFTER DELETE ON planner_events WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('event', old.id, 'delete');END)sql"),
                trigger(
                    "planner_tasks_insert", "planner_tasks", 17,
                    R"sql(CREATE TRIGGER planner_tasks_insert AFTER INSERT ON planner_tasks WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('task', new.id, 'upsert');END)sql"),
                trigger(
                    "planner_tasks_update", "planner_tasks", 17, R"sql(CREATE TRIGGER planner_tasks_update AFTER UPDATE ON planner_tasks WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('task', new.id, 'upsert');END)sql"),
                trigger(
                    "planner_tasks_delete", "planner_tasks", 17,
                    R"sql(CREATE TRIGGER planner_tasks_delete AFTER DELETE ON planner_tasks WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('task', old.id, 'delete');END)sql"),
                trigger(
                    "planner_focus_insert", "focus_sessions", 17,
                    R"sql(CREATE TRIGGER planner_focus_insert AFTER INSERT ON focus_sessions WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('focus', new.id, 'upsert');END)sql"),
                trigger(
                    "planner_focus_update", "focus_sessions", 17,
                    R"sql(CREATE TRIGGER planner_focus_update AFTER UPDATE ON focus_sessions WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('focus', new.id, 'upsert');END)sql"),
                trigger(
                    "planner_focus_delete", "focus_sessions", 17,
                    R"sql(CREATE TRIGGER planner_focus_delete AFTER DELETE ON focus_sessions WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('focus', old.id, 'delete');END)sql"),
                trigger(
                    "shared_images_insert", "page_images", 18,
                    R"sql(CREATE TRIGGER shared_images_insert AFTER INSERT ON page_images WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'image', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
                trigger(
                    "shared_images_update", "page_images", 18,
                    R"sql(CREATE TRIGGER shared_images_update AFTER UPDATE ON page_images WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'image', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
                trigger(
                    "shared_images_delete", "page_images", 18,
                    R"sql(CREATE TRIGGER shared_images_delete AFTER DELETE ON page_images WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'image', old.id, old.page_id, 'delete' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = old.page_id;END)sql"),
            };
    // Filtered by version, this list gives six indexes and no trigger at 13, all eight indexes and
    // ten triggers at 14, thirteen triggers at 15, twenty-five at 17 and all twenty-eight at 18.
    // The planner triggers look for row 1 of planner_sync with enabled = 1 and applying = 0, so a
    // missing row keeps them silent just as a disabled one does. Code whose writes must not be
    // queued has to set applying first and return it to 0 afterwards, separately in
    // shared_sync_flag and planner_sync; while it stays set, later edits are not queued either.
    return statements;
}

} // namespace brivane
