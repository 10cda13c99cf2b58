/*
 * Defines every table of the schema as data and offers lookup by name. Small helpers build a
 * column or table and pass it on by value, so that adjustments can be nested around a basic
 * definition. The results go into one static vector, a second static vector holds pointers to its
 * elements, and appTable searches those pointers. Callers keep these pointers and references, so
 * the store must not change after it has been built.
 */
#include "app/core/schema.h"

#include <stdexcept>

// Column order is CREATE TABLE order and the field order of the row classes. Date-times are
// INTEGER seconds since the epoch, booleans INTEGER 0/1 with a CHECK (added for every boolean
// column), bytes BLOB.

namespace brivane {

namespace {

using K = ColumnKind;

// The default is SQL text, not a value, so a string needs its own quotes, as in "'normal'", while
// a number is written "0". Left null, the column has no default and an insert has to supply it.
ColumnDef req(const char* name, K kind, const char* defaultSql = nullptr)
{
    return ColumnDef{name, kind, false, defaultSql};
}

// Takes no default, so an insert that leaves the column out stores NULL.
ColumnDef opt(const char* name, K kind)
{
    return ColumnDef{name, kind, true};
}

ColumnDef ref(ColumnDef column, const char* table, OnDelete action)
{
    column.references = ForeignKey{table, "id", action};
    return column;
}

// The text is raw SQL for the column. If it contains PRIMARY KEY, the table must also go through
// keyedOnColumn, since SQLite accepts only one primary key per table.
ColumnDef constrained(ColumnDef column, const char* constraint)
{
    column.constraint = constraint;
    return column;
}

constexpr auto cascade = OnDelete::cascade;
constexpr auto setNull = OnDelete::setNull;

// The key lists column names and may hold several, which makes their combination unique. Flags not
// set here keep their defaults until a wrapper below changes them.
TableDef plain(const char* name, const char* rowClass, const char* companion, std::vector<ColumnDef> columns,
               std::vector<const char*> key)
{
    return TableDef{name, rowClass, companion, TableKind::plain, std::move(columns), std::move(key)};
}

// A table whose key is declared on its column and which makes no "excluded" copy.
TableDef keyedOnColumn(TableDef table, bool aliasable)
{
    // AUTOINCREMENT is legal only directly on an INTEGER PRIMARY KEY column, so the outbox tables
    // cannot declare their key at table level.
    table.keyOnColumn = true;
    // The caller decides: planner_outbox and ink_changes pass false, shared_outbox passes true.
    table.aliasable = aliasable;
    return table;
}

TableDef unaliased(TableDef table)
{
    table.aliasable = false;
    return table;
}

// A table written only by triggers and the app's own SQL: typed writes run no integrity check.
TableDef unchecked(TableDef table)
{
    table.integrityCheck = false;
    return table;
}

// The column name appears twice, here and as the first argument in the module text, and both must
// agree. There is no companion class and no key, because rows are addressed by rowid and written
// by triggers.
TableDef fullText(const char* name, const char* rowClass, const char* column, const char* module)
{
    TableDef table{name, rowClass, nullptr, TableKind::fullText, {req(column, K::text)}, {}};
    table.aliasable = false;
    table.module = module;
    table.integrityCheck = false;
    return table;
}

std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;
    // Deleting a folder deletes its subfolders at every depth through parent_id. Notebooks and
    // subjects inside them survive with folder_id set to NULL.
    t.push_back(plain("folders", "FolderRow", "FoldersCompanion",
                      {req("id", K::text), req("name", K::text), ref(opt("parent_id", K::text), "folders", cascade),
                       req("created_at", K::dateTime), opt("color_argb", K::integer)},
                      {"id"}));
    // The reset of folder_id when a folder is deleted is an update in SQLite, so it fires
    // planner_subjects_update and queues the subject if planner queueing is on.
    t.push_back(plain("subjects", "SubjectRow", "SubjectsCompanion",
                      {req("id", K::text), req("name", K::text), req("color_argb", K::integer),
                       ref(opt("folder_id", K::text), "folders", setNull), req("created_at", K::dateTime)},
                      {"id"}));
    // The planner triggers read only the row with id 1. Its defaults leave enabled at 0, so a
    // fresh row queues nothing until enabled is set to 1.
    t.push_back(unaliased(plain("planner_sync", "PlannerSyncData", nullptr,
                                {req("id", K::integer), req("enabled", K::integer, "0"),
                                 req("applying", K::integer, "0"), req("rev", K::integer, "0")},
                                {"id"})));
    // AUTOINCREMENT keeps seq rising even after rows have been deleted, so a number once used does
    // not come back for a later change.
    t.push_back(keyedOnColumn(plain("planner_outbox", "PlannerOutboxRow", nullptr,
                                    {constrained(req("seq", K::integer), "PRIMARY KEY AUTOINCREMENT"),
                                     req("entity", K::text), req("entity_id", K::text), req("op", K::text)},
                                    {"seq"}),
                              false));
    t.push_back(
        plain("planner_events", "PlannerEventRow", "PlannerEventsCompanion",
              {req("id", K::text), req("title", K::text), req("kind", K::text),
               ref(opt("subject_id", K::text), "subjects", setNull), req("start_at", K::dateTime),
               req("end_at", K::dateTime), req("all_day", K::boolean, "0"), opt("location", K::text),
               opt("notes", K::text), req("repeat_weekly", K::boolean, "0"), opt("repeat_until", K::dateTime),
               opt("skipped_days", K::text), opt("reminder_minutes", K::integer), req("created_at", K::dateTime)},
              {"id"}));
    // Deleting a subject or an event keeps its tasks and clears the link.
    t.push_back(
        plain("planner_tasks", "PlannerTaskRow", "PlannerTasksCompanion",
              {req("id", K::text), req("title", K::text), opt("notes", K::text),
               ref(opt("subject_id", K::text), "subjects", setNull),
               ref(opt("event_id", K::text), "planner_events", setNull), opt("due_at", K::dateTime),
               req("due_has_time", K::boolean, "0"), req("priority", K::text, "'normal'"), req("done", K::boolean, "0"),
               opt("completed_at", K::dateTime), opt("reminder_minutes", K::integer), req("created_at", K::dateTime)},
              {"id"}));
    t.push_back(plain("focus_sessions", "FocusSessionRow", "FocusSessionsCompanion",
                      {req("id", K::text), req("kind", K::text), ref(opt("subject_id", K::text), "subjects", setNull),
                       ref(opt("task_id", K::text), "planner_tasks", setNull), req("started_at", K::dateTime),
                       req("planned_seconds", K::integer), req("actual_seconds", K::integer)},
                      {"id"}));
    // Only notebooks.cover_asset_id and pages.background_asset_id reference this table. The other
    // asset_id columns are plain text, so deleting an asset leaves their values as they are.
    t.push_back(plain("assets", "AssetRow", nullptr,
                      {req("id", K::text), req("kind", K::text), req("relative_path", K::text),
                       opt("original_name", K::text), req("byte_size", K::integer), req("created_at", K::dateTime)},
                      {"id"}));
    t.push_back(plain("notebooks", "NotebookRow", "NotebooksCompanion",
                      {req("id", K::text), req("title", K::text), ref(opt("folder_id", K::text), "folders", setNull),
                       req("created_at", K::dateTime), req("updated_at", K::dateTime), opt("cover", K::text),
                       ref(opt("cover_asset_id", K::text), "assets", setNull)},
                      {"id"}));
    // Deleting a notebook removes its pages, and with them the strokes, texts and images that
    // cascade from pages.
    t.push_back(plain(
        "pages", "PageRow", "PagesCompanion",
        {req("id", K::text), ref(req("notebook_id", K::text), "notebooks", cascade), req("page_index", K::integer),
         req("background", K::text), ref(opt("background_asset_id", K::text), "assets", setNull),
         opt("background_page_number", K::integer), req("width", K::real, "595.0"), req("height", K::real, "842.0")},
        {"id"}));
    // A second tag with the same name is rejected by the constraint, not by the key, which is id.
    t.push_back(plain("tags", "TagRow", "TagsCompanion",
                      {req("id", K::text), constrained(req("name", K::text), "UNIQUE")}, {"id"}));
    t.push_back(
        plain("notebook_tags", "NotebookTagRow", "NotebookTagsCompanion",
              {ref(req("notebook_id", K::text), "notebooks", cascade), ref(req("tag_id", K::text), "tags", cascade)},
              {"notebook_id", "tag_id"}));
    // The value 'pen' in tool is what the ink_changes triggers test for, so renaming it means
    // changing their SQL too.
    t.push_back(
        plain("strokes", "StrokeRow", "StrokesCompanion",
              {req("id", K::text), ref(req("page_id", K::text), "pages", cascade), req("z_index", K::integer),
               req("tool", K::text), req("color_argb", K::integer), req("base_width", K::real), req("points", K::bytes),
               req("pen_type", K::text, "'fountain'"), req("line_style", K::text, "'solid'")},
              {"id"}));
    // Recordings outlive their notebook, with notebook_id set to NULL.
    t.push_back(plain("recordings", "RecordingRow", "RecordingsCompanion",
                      {req("id", K::text), req("title", K::text), req("created_at", K::dateTime),
                       req("duration_ms", K::integer, "0"), req("status", K::text),
                       ref(opt("notebook_id", K::text), "notebooks", setNull)},
                      {"id"}));
    t.push_back(plain("recording_segments", "RecordingSegmentRow", "RecordingSegmentsCompanion",
                      {ref(req("recording_id", K::text), "recordings", cascade), req("seq", K::integer),
                       req("path", K::text), req("duration_ms", K::integer, "0"), req("transcribed", K::boolean, "0")},
                      {"recording_id", "seq"}));
    t.push_back(plain("recording_marks", "RecordingMarkRow", "RecordingMarksCompanion",
                      {req("id", K::text), ref(req("recording_id", K::text), "recordings", cascade),
                       req("at_ms", K::integer), opt("label", K::text)},
                      {"id"}));
    // Two segments of one recording cannot share a start_ms. The full-text index refers to rows by
    // the implicit rowid, so this table cannot become a WITHOUT ROWID table.
    t.push_back(plain("transcript_segments", "TranscriptSegmentRow", "TranscriptSegmentsCompanion",
                      {ref(req("recording_id", K::text), "recordings", cascade), req("start_ms", K::integer),
                       req("end_ms", K::integer), req("content", K::text)},
                      {"recording_id", "start_ms"}));
    // With stroke_id as the whole key, a stroke is tied to at most one recording position.
    t.push_back(plain("stroke_audio", "StrokeAudioRow", "StrokeAudioCompanion",
                      {ref(req("stroke_id", K::text), "strokes", cascade),
                       ref(req("recording_id", K::text), "recordings", cascade), req("at_ms", K::integer)},
                      {"stroke_id"}));
    t.push_back(plain("study_docs", "StudyDocRow", "StudyDocsCompanion",
                      {req("id", K::text), req("title", K::text), req("kind", K::text), req("engine", K::text),
                       req("sources", K::text), req("content", K::text), req("created_at", K::dateTime),
                       req("updated_at", K::dateTime)},
                      {"id"}));
    t.push_back(plain("page_texts", "PageTextRow", "PageTextsCompanion",
                      {req("id", K::text), ref(req("page_id", K::text), "pages", cascade), req("x", K::real),
                       req("y", K::real), req("width", K::real), req("body", K::text), req("font", K::text),
                       req("font_size", K::real), req("color_argb", K::integer), req("bold", K::boolean, "0")},
                      {"id"}));
    // The page reference is also the key, so a page has at most one row.
    t.push_back(plain("pdf_page_texts", "PdfPageTextRow", "PdfPageTextsCompanion",
                      {ref(req("page_id", K::text), "pages", cascade), req("body", K::text)}, {"page_id"}));
    t.push_back(plain("ink_page_texts", "InkPageTextRow", "InkPageTextsCompanion",
                      {ref(req("page_id", K::text), "pages", cascade), req("body", K::text), req("signature", K::text)},
                      {"page_id"}));
    t.push_back(plain("notebook_versions", "NotebookVersionRow", nullptr,
                      {req("id", K::text), ref(req("notebook_id", K::text), "notebooks", cascade),
                       req("created_at", K::dateTime), req("page_count", K::integer), req("stroke_count", K::integer),
                       req("hash", K::text), req("data", K::bytes)},
                      {"id"}));
    t.push_back(plain("notebook_version_assets", "NotebookVersionAssetRow", nullptr,
                      {ref(req("version_id", K::text), "notebook_versions", cascade), req("asset_id", K::text)},
                      {"version_id", "asset_id"}));
    // One link per notebook means that the join in the stroke, text and image triggers matches at
    // most one row, so a change queues at most one entry.
    t.push_back(plain("shared_links", "SharedLinkRow", "SharedLinksCompanion",
                      {ref(req("notebook_id", K::text), "notebooks", cascade), req("member_id", K::text),
                       req("token", K::text), req("role", K::text), req("my_name", K::text),
                       req("rev", K::integer, "0"), opt("last_sync_at", K::dateTime), opt("last_error", K::text)},
                      {"notebook_id"}));
    // notebook_id carries no foreign key, so queued rows stay when the notebook is deleted.
    // page_id is optional because the title trigger writes NULL there.
    t.push_back(keyedOnColumn(
        plain("shared_outbox", "SharedOutboxRow", "SharedOutboxCompanion",
              {constrained(req("seq", K::integer), "PRIMARY KEY AUTOINCREMENT"), req("notebook_id", K::text),
               req("entity", K::text), req("entity_id", K::text), opt("page_id", K::text), req("op", K::text)},
              {"seq"}),
        true));
    // A comment inserted without a value for seen counts as seen, so unseen ones must be stored
    // with 0 explicitly.
    t.push_back(plain("shared_comments", "SharedCommentRow", "SharedCommentsCompanion",
                      {req("id", K::text), ref(req("notebook_id", K::text), "notebooks", cascade),
                       req("page_id", K::text), req("member_id", K::text), req("author", K::text), req("body", K::text),
                       req("created_at", K::dateTime), req("seen", K::boolean, "1")},
                      {"id"}));
    t.push_back(plain("shared_blocked", "SharedBlockedRow", nullptr,
                      {ref(req("notebook_id", K::text), "notebooks", cascade), req("member_id", K::text)},
                      {"notebook_id", "member_id"}));
    t.push_back(plain("shared_assets", "SharedAssetRow", nullptr,
                      {ref(req("notebook_id", K::text), "notebooks", cascade), req("asset_id", K::text)},
                      {"notebook_id", "asset_id"}));
    // Row 1 must exist with applying 0 before the shared triggers queue anything.
    t.push_back(unchecked(unaliased(plain("shared_sync_flag", "SharedSyncFlagRow", nullptr,
                                          {req("id", K::integer), req("applying", K::integer, "0")}, {"id"}))));
    t.push_back(plain("page_images", "PageImageRow", "PageImagesCompanion",
                      {req("id", K::text), ref(req("page_id", K::text), "pages", cascade), req("asset_id", K::text),
                       req("x", K::real), req("y", K::real), req("width", K::real), req("height", K::real),
                       req("z_index", K::integer)},
                      {"id"}));
    // The content option names the table the text is read from. The tokenizer folds case and
    // strips diacritics, so a search for 'cafe' also finds 'Café'.
    t.push_back(fullText("transcript_fts", "TranscriptFt", "content",
                         "fts5(content, content='transcript_segments', content_rowid='rowid', "
                         "tokenize='unicode61 remove_diacritics 2')"));
    t.push_back(fullText("page_text_fts", "PageTextFt", "body",
                         "fts5(body, content='page_texts', content_rowid='rowid', "
                         "tokenize='unicode61 remove_diacritics 2')"));
    t.push_back(fullText("pdf_text_fts", "PdfTextFt", "body",
                         "fts5(body, content='pdf_page_texts', content_rowid='rowid', "
                         "tokenize='unicode61 remove_diacritics 2')"));
    // Its source, ink_page_texts, has a text key, so content_rowid again means the implicit rowid,
    // not page_id.
    t.push_back(fullText("ink_text_fts", "InkTextFt", "body",
                         "fts5(body, content='ink_page_texts', content_rowid='rowid', "
                         "tokenize='unicode61 remove_diacritics 2')"));
    // InkChange's row JSON keeps the SQL names page_id and version.
    TableDef inkChanges = unchecked(keyedOnColumn(
        plain("ink_changes", "InkChange", nullptr,
              {constrained(req("page_id", K::text), "PRIMARY KEY"), req("version", K::integer)}, {"page_id"}),
        false));
    // Set on the finished table, because none of the helpers above covers this flag. page_id has
    // no foreign key here, so the delete trigger can still record a version while a deleted page's
    // strokes are being removed.
    inkChanges.jsonKeysAreColumnNames = true;
    t.push_back(std::move(inkChanges));
    return t;
}

// The vector is complete before anyone sees it and is const from then on, so its elements never
// move.
const std::vector<TableDef>& tableStore()
{
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

} // namespace

const std::vector<const TableDef*>& appTables()
{
    static const std::vector<const TableDef*> pointers = [] {
        std::vector<const TableDef*> result;
        // The loop variable must be a reference: with a copy, every stored pointer would be the
        // address of a loop variable that is gone.
        for (const auto& table : tableStore())
            result.push_back(&table);
        return result;
    }();
    return pointers;
}

// Searches in order and compares exactly, so "Folders" does not find "folders". The returned
// reference stays valid for the life of the program.
const TableDef& appTable(QAnyStringView name)
{
    for (const auto* table : appTables()) {
        if (QAnyStringView::equal(name, QLatin1String(table->name)))
            return *table;
    }
    // An unknown name throws instead of returning null, so callers can use the result unchecked.
    throw std::out_of_range("no such table: " + name.toString().toStdString());
}

} // namespace brivane
