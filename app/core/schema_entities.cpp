/*
 * Lists the database schema as one ordered sequence of tables, full-text tables, indexes and
 * triggers. Tables are looked up by name in the table definitions and only pointed to, while
 * indexes and triggers carry their finished SQL. The triggers do bookkeeping inside SQLite: they
 * queue changes in two outbox tables, keep the full-text indexes in step with their source tables
 * and count pen edits per page. The rows in planner_sync and shared_sync_flag decide whether a
 * change is queued at all. The list is built on the first request and shared by later callers.
 */
#include "app/core/schema.h"

// The 84 schema entities in creation order. Each trigger stands after the table it fires on;
// index and trigger statements are run exactly as written here.

namespace brivane {

namespace {

// Keeps the address of the definition, not a copy, so the argument has to outlive the entity. The
// calls below meet this by passing what appTable returns, a reference into a vector with static
// storage that is not changed once built. A TableDef made on the spot would also bind to this
// const reference, and the entity would then hold a dangling pointer as soon as the full
// expression ended.
SchemaEntity tableEntity(const TableDef& table)
{
    // No SQL text is given for a table, in contrast to indexes and triggers. The columns, keys and
    // foreign keys are reached through the pointer, so a change to a table's layout is made in its
    // TableDef and needs no edit in this list, unless a trigger or index names the changed column.
    return SchemaEntity{SchemaEntityKind::table, table.name, &table};
}

// Differs from tableEntity only in the kind. The four tables listed this way are FTS5 tables with
// external content: they index text but read the stored text back from a source table through its
// rowid. SQLite does not update such an index by itself when the source changes, which is why each
// one is followed by an insert, a delete and an update trigger on its source table.
SchemaEntity fullTextEntity(const TableDef& table)
{
    // Removal from an external-content index is an INSERT whose first column bears the table's own
    // name and holds 'delete'. It must repeat the old rowid and old text exactly, because FTS5
    // works out from them which terms to take out. The update triggers therefore remove first and
    // add second: changing a body from 'cat' to 'dog' takes 'cat' out using the old row, then
    // indexes 'dog' under the new rowid.
    return SchemaEntity{SchemaEntityKind::fullTextTable, table.name, &table};
}

// The name is given twice, here and inside the statement, and the two have to agree. None of the
// indexes is UNIQUE, so they speed up lookups without restricting data: two pages of one notebook
// may share a page_index. Column order matters in the two-column ones. The index on (notebook_id,
// page_index) finds a notebook's pages already in page order, but is of little help for a search
// by page_index alone.
SchemaEntity indexEntity(const char* name, const char* sql)
{
    // The table pointer is null, so code that walks the list must look at the kind before
    // following it. Several of these indexes also cover foreign key columns, such as
    // strokes.page_id. SQLite searches the child table by that column when a parent row is
    // deleted, and would scan the whole table without an index.
    return SchemaEntity{SchemaEntityKind::index, name, nullptr, sql};
}

// The name, the table fired on, the event and the table written all repeat facts that the SQL
// states too. Nothing here derives one from the other, so an edit to a statement has to be carried
// over to the arguments. For planner_subjects_insert, the arguments "subjects", insert and
// "planner_outbox" match AFTER INSERT ON subjects and INSERT INTO planner_outbox in the text. The
// parameter order also matters, since onTable and writesTable have the same type and a swap would
// compile.
SchemaEntity triggerEntity(const char* name, const char* onTable, UpdateKind event, const char* writesTable,
                           const char* sql)
{
    // The event is coarser than the SQL can be: shared_notebook_title is recorded as a plain
    // update, yet its statement says UPDATE OF title, so an update that leaves title out of its
    // SET list does not fire it. One change may fire several triggers. Inserting a row into
    // strokes with tool 'pen' runs both shared_strokes_insert and ink_changes_insert, which write
    // to different tables, so neither depends on running before the other.
    return SchemaEntity{SchemaEntityKind::trigger, name, nullptr, sql, onTable, event, writesTable};
}

} // namespace

// Order is part of the result. SQLite refuses a trigger or index whose table does not exist yet,
// but resolves the tables named inside a trigger body only when it fires. The list keeps to the
// stricter order, with the written and queried tables first as well: the triggers on subjects wait
// until planner_sync and planner_outbox are listed. A misspelt table name makes appTable throw
// std::out_of_range, which leaves the static list uninitialized, so the next call tries to build
// it again.
const std::vector<SchemaEntity>& appSchemaEntities()
{
    // Planner triggers queue only if planner_sync has a row with id 1, enabled 1 and applying 0.
    // Shared triggers need applying 0 in row 1 of shared_sync_flag; with no such row the
    // comparison yields NULL and nothing is queued. Setting applying to 1 thus lets a writer
    // change these tables without queueing its own writes. Repeated changes are not merged: two
    // updates of subject s1 give two rows ('subject', 's1', 'upsert'). Delete triggers read old,
    // since new does not exist there.
    static const std::vector<SchemaEntity> entities{
        tableEntity(appTable("folders")),
        tableEntity(appTable("subjects")),
        tableEntity(appTable("planner_sync")),
        tableEntity(appTable("planner_outbox")),
        triggerEntity(
            "planner_subjects_insert", "subjects", UpdateKind::insert, "planner_outbox",
            R"sql(CREATE TRIGGER planner_subjects_insert AFTER INSERT ON subjects WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('subject', new.id, 'upsert');END)sql"),
        triggerEntity(
            "planner_subjects_update", "subjects", UpdateKind::update, "planner_outbox",
            R"sql(CREATE TRIGGER planner_subjects_update AFTER UPDATE ON subjects WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('subject', new.id, 'upsert');END)sql"),
        triggerEntity(
            "planner_subjects_delete", "subjects", UpdateKind::delete_, "planner_outbox",
            R"sql(CREATE TRIGGER planner_subjects_delete AFTER DELETE ON subjects WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('subject', old.id, 'delete');END)sql"),
        tableEntity(appTable("planner_events")),
        triggerEntity(
            "planner_events_insert", "planner_events", UpdateKind::insert, "planner_outbox",
            R"sql(CREATE TRIGGER planner_events_insert AFTER INSERT ON planner_events WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('event', new.id, 'upsert');END)sql"),
        triggerEntity(
            "planner_events_update", "planner_events", UpdateKind::update, "planner_outbox",
            R"sql(CREATE TRIGGER planner_events_update AFTER UPDATE ON planner_events WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('event', new.id, 'upsert');END)sql"),
        triggerEntity(
            "planner_events_delete", "planner_events", UpdateKind::delete_, "planner_outbox",
            R"sql(CREATE TRIGGER planner_events_delete AFTER DELETE ON planner_events WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('event', old.id, 'delete');END)sql"),
        tableEntity(appTable("planner_tasks")),
        triggerEntity(
            "planner_tasks_insert", "planner_tasks", UpdateKind::insert, "planner_outbox",
            R"sql(CREATE TRIGGER planner_tasks_insert AFTER INSERT ON planner_tasks WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('task', new.id, 'upsert');END)sql"),
        triggerEntity(
            "planner_tasks_update", "planner_tasks", UpdateKind::update, "planner_outbox",
            R"sql(CREATE TRIGGER planner_tasks_update AFTER UPDATE ON planner_tasks WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('task', new.id, 'upsert');END)sql"),
        triggerEntity("planner_tasks_delete",
                      "planner_tasks", UpdateKind::delete_, "planner_outbox", R"sql(CREATE TRIGGER planner_tasks_delete AFTER DELETE ON planner_tasks WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('task', old.id, 'delete');END)sql"),
        tableEntity(appTable("focus_sessions")),
        triggerEntity(
            "planner_focus_insert", "focus_sessions", UpdateKind::insert, "planner_outbox",
            R"sql(CREATE TRIGGER planner_focus_insert AFTER INSERT ON focus_sessions WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('focus', new.id, 'upsert');END)sql"),
        triggerEntity(
            "planner_focus_update", "focus_sessions", UpdateKind::update, "planner_outbox",
            R"sql(CREATE TRIGGER planner_focus_update AFTER UPDATE ON focus_sessions WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('focus', new.id, 'upsert');END)sql"),
        triggerEntity(
            "planner_focus_delete", "focus_sessions", UpdateKind::delete_, "planner_outbox",
            R"sql(CREATE TRIGGER planner_focus_delete AFTER DELETE ON focus_sessions WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('focus', old.id, 'delete');END)sql"),
        tableEntity(appTable("assets")),
        tableEntity(appTable("notebooks")),
        tableEntity(appTable("pages")),
        tableEntity(appTable("tags")),
        tableEntity(appTable("notebook_tags")),
        tableEntity(appTable("strokes")),
        tableEntity(appTable("recordings")),
        tableEntity(appTable("recording_segments")),
        tableEntity(appTable("recording_marks")),
        tableEntity(appTable("transcript_segments")),
        tableEntity(appTable("stroke_audio")),
        tableEntity(appTable("study_docs")),
        tableEntity(appTable("page_texts")),
        tableEntity(appTable("pdf_page_texts")),
        tableEntity(appTable("ink_page_texts")),
        tableEntity(appTable("notebook_versions")),
        tableEntity(appTable("notebook_version_assets")),
        tableEntity(appTable("shared_links")),
        tableEntity(appTable("shared_outbox")),
        tableEntity(appTable("shared_comments")),
        tableEntity(appTable("shared_blocked")),
        tableEntity(appTable("shared_assets")),
        tableEntity(appTable("shared_sync_flag")),
        tableEntity(appTable("page_images")),
        indexEntity("pages_by_notebook", R"sql(CREATE INDEX pages_by_notebook ON pages (notebook_id, page_index))sql"),
        indexEntity("strokes_by_page", R"sql(CREATE INDEX strokes_by_page ON strokes (page_id, z_index))sql"),
        indexEntity("page_texts_by_page", R"sql(CREATE INDEX page_texts_by_page ON page_texts (page_id))sql"),
        indexEntity("planner_events_by_start",
                    R"sql(CREATE INDEX planner_events_by_start ON planner_events (start_at))sql"),
        indexEntity("stroke_audio_by_recording",
                    R"sql(CREATE INDEX stroke_audio_by_recording ON stroke_audio (recording_id))sql"),
        indexEntity("notebook_versions_by_notebook",
                    R"sql(CREATE INDEX notebook_versions_by_notebook ON notebook_versions (notebook_id))sql"),
        indexEntity("shared_outbox_by_notebook",
                    R"sql(CREATE INDEX shared_outbox_by_notebook ON shared_outbox (notebook_id))sql"),
        indexEntity("shared_comments_by_page",
                    R"sql(CREATE INDEX shared_comments_by_page ON shared_comments (notebook_id, page_id))sql"),
        triggerEntity(
            "shared_pages_insert", "pages", UpdateKind::insert, "shared_outbox",
            R"sql(CREATE TRIGGER shared_pages_insert AFTER INSERT ON pages WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 AND EXISTS (SELECT 1 FROM shared_links WHERE notebook_id = new.notebook_id) BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES (new.notebook_id, 'page', new.id, new.id, 'upsert');END)sql"),
        triggerEntity(
            "shared_pages_update", "pages", UpdateKind::update, "shared_outbox",
            R"sql(CREATE TRIGGER shared_pages_update AFTER UPDATE ON pages WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 AND EXISTS (SELECT 1 FROM shared_links WHERE notebook_id = new.notebook_id) BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES (new.notebook_id, 'page', new.id, new.id, 'upsert');END)sql"),
        triggerEntity(
            "shared_pages_delete", "pages", UpdateKind::delete_, "shared_outbox",
            R"sql(CREATE TRIGGER shared_pages_delete AFTER DELETE ON pages WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 AND EXISTS (SELECT 1 FROM shared_links WHERE notebook_id = old.notebook_id) BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES (old.notebook_id, 'page', old.id, old.id, 'delete');END)sql"),
        triggerEntity(
            "shared_strokes_insert", "strokes", UpdateKind::insert, "shared_outbox",
            R"sql(CREATE TRIGGER shared_strokes_insert AFTER INSERT ON strokes WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'stroke', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
        triggerEntity(
            "shared_strokes_update", "strokes", UpdateKind::update, "shared_outbox",
            R"sql(CREATE TRIGGER shared_strokes_update AFTER UPDATE ON strokes WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'stroke', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
        triggerEntity(
            "shared_strokes_delete", "strokes", UpdateKind::delete_, "shared_outbox",
            R"sql(CREATE TRIGGER shared_strokes_delete AFTER DELETE ON strokes WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'stroke', old.id, old.page_id, 'delete' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = old.page_id;END)sql"),
        triggerEntity(
            "shared_texts_insert", "page_texts", UpdateKind::insert, "shared_outbox",
            R"sql(CREATE TRIGGER shared_texts_insert AFTER INSERT ON page_texts WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'text', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
        triggerEntity(
            "shared_texts_update", "page_texts", UpdateKind::update, "shared_outbox",
            R"sql(CREATE TRIGGER shared_texts_update AFTER UPDATE ON page_texts WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'text', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
        triggerEntity("shared_texts_delete", "page_texts", UpdateKind::delete_, "shared_outbox", R"sql(CREATE TRIGGER shared_texts_delete AFTER DELETE ON page_texts WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'text', old.id, old.page_id, 'delete' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = old.page_id;END)sql"),
        triggerEntity(
            "shared_notebook_title", "notebooks", UpdateKind::update, "shared_outbox",
            R"sql(CREATE TRIGGER shared_notebook_title AFTER UPDATE OF title ON notebooks WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 AND EXISTS (SELECT 1 FROM shared_links WHERE notebook_id = new.id) BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES (new.id, 'notebook', new.id, NULL, 'upsert');END)sql"),
        triggerEntity(
            "shared_images_insert", "page_images", UpdateKind::insert, "shared_outbox",
            R"sql(CREATE TRIGGER shared_images_insert AFTER INSERT ON page_images WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'image', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
        triggerEntity(
            "shared_images_update", "page_images", UpdateKind::update, "shared_outbox",
            R"sql(CREATE TRIGGER shared_images_update AFTER UPDATE ON page_images WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'image', new.id, new.page_id, 'upsert' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = new.page_id;END)sql"),
        triggerEntity(
            "shared_images_delete", "page_images", UpdateKind::delete_, "shared_outbox",
            R"sql(CREATE TRIGGER shared_images_delete AFTER DELETE ON page_images WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0 BEGIN INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) SELECT p.notebook_id, 'image', old.id, old.page_id, 'delete' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id WHERE p.id = old.page_id;END)sql"),
        fullTextEntity(appTable("transcript_fts")),
        triggerEntity(
            "transcript_fts_insert", "transcript_segments", UpdateKind::insert, "transcript_fts",
            R"sql(CREATE TRIGGER transcript_fts_insert AFTER INSERT ON transcript_segments BEGIN INSERT INTO transcript_fts ("rowid", content) VALUES (new."rowid", new.content);END)sql"),
        triggerEntity(
            "transcript_fts_delete", "transcript_segments", UpdateKind::delete_, "transcript_fts",
            R"sql(CREATE TRIGGER transcript_fts_delete AFTER DELETE ON transcript_segments BEGIN INSERT INTO transcript_fts (transcript_fts, "rowid", content) VALUES ('delete', old."rowid", old.content);END)sql"),
        triggerEntity(
            "transcript_fts_update",
            "transcript_segments", UpdateKind::update, "transcript_fts", R"sql(CREATE TRIGGER transcript_fts_update AFTER UPDATE ON transcript_segments BEGIN INSERT INTO transcript_fts (transcript_fts, "rowid", content) VALUES ('delete', old."rowid", old.content);INSERT INTO transcript_fts ("rowid", content) VALUES (new."rowid", new.content);END)sql"),
        fullTextEntity(appTable("page_text_fts")),
        triggerEntity(
            "page_text_fts_insert", "page_texts", UpdateKind::insert, "page_text_fts",
            R"sql(CREATE TRIGGER page_text_fts_insert AFTER INSERT ON page_texts BEGIN INSERT INTO page_text_fts ("rowid", body) VALUES (new."rowid", new.body);END)sql"),
        triggerEntity(
            "page_text_fts_delete", "page_texts", UpdateKind::delete_, "page_text_fts",
            R"sql(CREATE TRIGGER page_text_fts_delete AFTER DELETE ON page_texts BEGIN INSERT INTO page_text_fts (page_text_fts, "rowid", body) VALUES ('delete', old."rowid", old.body);END)sql"),
        triggerEntity(
            "page_text_fts_update", "page_texts", UpdateKind::update, "page_text_fts",
            R"sql(CREATE TRIGGER page_text_fts_update AFTER UPDATE ON page_texts BEGIN INSERT INTO page_text_fts (page_text_fts, "rowid", body) VALUES ('delete', old."rowid", old.body);INSERT INTO page_text_fts ("rowid", body) VALUES (new."rowid", new.body);END)sql"),
        fullTextEntity(appTable("pdf_text_fts")),
        triggerEntity(
            "pdf_text_fts_insert", "pdf_page_texts", UpdateKind::insert, "pdf_text_fts",
            R"sql(CREATE TRIGGER pdf_text_fts_insert AFTER INSERT ON pdf_page_texts BEGIN INSERT INTO pdf_text_fts ("rowid", body) VALUES (new."rowid", new.body);END)sql"),
        triggerEntity(
            "pdf_text_fts_delete", "pdf_page_texts", UpdateKind::delete_, "pdf_text_fts",
            R"sql(CREATE TRIGGER pdf_text_fts_delete AFTER DELETE ON pdf_page_texts BEGIN INSERT INTO pdf_text_fts (pdf_text_fts, "rowid", body) VALUES ('delete', old."rowid", old.body);END)sql"),
        triggerEntity(
            "pdf_text_fts_update", "pdf_page_texts", UpdateKind::update, "pdf_text_fts",
            R"sql(CREATE TRIGGER pdf_text_fts_update AFTER UPDATE ON pdf_page_texts BEGIN INSERT INTO pdf_text_fts (pdf_text_fts, "rowid", body) VALUES ('delete', old."rowid", old.body);INSERT INTO pdf_text_fts ("rowid", body) VALUES (new."rowid", new.body);END)sql"),
        fullTextEntity(appTable("ink_text_fts")),
        triggerEntity(
            "ink_text_fts_insert", "ink_page_texts", UpdateKind::insert, "ink_text_fts",
            R"sql(CREATE TRIGGER ink_text_fts_insert AFTER INSERT ON ink_page_texts BEGIN INSERT INTO ink_text_fts ("rowid", body) VALUES (new."rowid", new.body);END)sql"),
        triggerEntity(
            "ink_text_fts_delete", "ink_page_texts", UpdateKind::delete_, "ink_text_fts",
            R"sql(CREATE TRIGGER ink_text_fts_delete AFTER DELETE ON ink_page_texts BEGIN INSERT INTO ink_text_fts (ink_text_fts, "rowid", body) VALUES ('delete', old."rowid", old.body);END)sql"),
        triggerEntity(
            "ink_text_fts_update", "ink_page_texts", UpdateKind::update, "ink_text_fts",
            R"sql(CREATE TRIGGER ink_text_fts_update AFTER UPDATE ON ink_page_texts BEGIN INSERT INTO ink_text_fts (ink_text_fts, "rowid", body) VALUES ('delete', old."rowid", old.body);INSERT INTO ink_text_fts ("rowid", body) VALUES (new."rowid", new.body);END)sql"),
        tableEntity(appTable("ink_changes")),
        triggerEntity(
            "ink_changes_insert", "strokes", UpdateKind::insert, "ink_changes",
            R"sql(CREATE TRIGGER ink_changes_insert AFTER INSERT ON strokes WHEN new.tool = 'pen' BEGIN INSERT INTO ink_changes (page_id, version) VALUES (new.page_id, 1) ON CONFLICT (page_id) DO UPDATE SET version = version + 1;END)sql"),
        triggerEntity(
            "ink_changes_update", "strokes", UpdateKind::update, "ink_changes",
            R"sql(CREATE TRIGGER ink_changes_update AFTER UPDATE ON strokes WHEN old.tool = 'pen' OR new.tool = 'pen' BEGIN INSERT INTO ink_changes (page_id, version) VALUES (new.page_id, 1) ON CONFLICT (page_id) DO UPDATE SET version = version + 1;END)sql"),
        triggerEntity(
            "ink_changes_delete", "strokes", UpdateKind::delete_, "ink_changes",
            R"sql(CREATE TRIGGER ink_changes_delete AFTER DELETE ON strokes WHEN old.tool = 'pen' BEGIN INSERT INTO ink_changes (page_id, version) VALUES (old.page_id, 1) ON CONFLICT (page_id) DO UPDATE SET version = version + 1;END)sql"),
    };
    // Each call yields the same vector, so references to its elements stay valid until the program
    // shuts down. The table store finishes construction while this list is still being built, and
    // statics are destroyed in reverse order, so the table pointers held here do not outlive their
    // targets. The last triggers in the list keep a counter per page: the first pen stroke on a
    // page inserts version 1, and a second one hits the conflict on page_id and raises it to 2. An
    // update counts if the stroke was a pen stroke before or after it.
    return entities;
}

} // namespace brivane
