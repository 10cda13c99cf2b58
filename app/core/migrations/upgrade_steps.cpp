/*
 * Carries a database file from one schema version to the next. upgradeStepInto turns a target
 * version into a step function, and the step calls a SnapshotMigrator, which looks up each named
 * table, column or index in the target version's snapshot, turns it into SQL and hands it to the
 * connection's migrator. Triggers are looked up in the current schema instead. Steps build on one
 * another, since later ones alter or index tables that earlier ones created, so they have to run
 * in ascending order without gaps. A name or type that does not match its definition throws before
 * that statement is run.
 */
#include "app/core/migrations/upgrade_steps.h"

#include "platform/sql/sql_error.h"

#include <initializer_list>

namespace brivane {

// Keeps references only: the migrator, the snapshot and the schema list must all outlive this
// object.
SnapshotMigrator::SnapshotMigrator(SqlMigrator& migrator, const SchemaSnapshot& snapshot,
                                   const std::vector<SchemaEntity>& currentSchema)
    : migrator_(migrator)
    , snapshot_(snapshot)
    , currentSchema_(currentSchema)
{
}

void SnapshotMigrator::createTable(QStringView name)
{
    // The lookup throws for a table that the target version does not hold, so a step cannot create
    // a table ahead of its version.
    run(snapshotCreateTableSql(snapshot_.table(name)));
}

void SnapshotMigrator::createIndex(QStringView name)
{
    const auto& index = snapshot_.statement(name);
    // statement() finds triggers as well as indexes. Without this check, a trigger's name would
    // run the frozen trigger text in place of the current schema's.
    if (index.kind != SnapshotEntityKind::index)
        throw SqlException(SqlFailure::misuse, QStringLiteral("%1 is no index").arg(name));
    run(QString::fromUtf8(index.sql));
}

// Since the text comes from the current schema, editing a trigger there also changes what old
// steps write, and renaming or removing one makes every step that names it throw.
void SnapshotMigrator::createTrigger(QStringView name)
{
    for (const auto& entity : currentSchema_) {
        // The kind is tested too, so a table or index of the same name is passed over.
        if (entity.kind == SchemaEntityKind::trigger && name == QLatin1String(entity.name)) {
            run(QString::fromUtf8(entity.sql));
            return;
        }
    }
    throw SqlException(SqlFailure::misuse, QStringLiteral("The current schema has no trigger %1").arg(name));
}

void SnapshotMigrator::addColumn(QStringView table, QStringView column, SnapshotType expected)
{
    const SnapshotTable definition = snapshot_.table(table);
    // The name and type are checked while the argument is evaluated, so a mismatch throws before
    // any ALTER TABLE is written.
    run(snapshotAddColumnSql(definition, addedColumnByName(definition, column, expected)));
}

void SnapshotMigrator::run(const QString& sql)
{
    migrator_.execute(sql);
}

// The expected type is the step's own statement of what it adds. It guards against a snapshot
// edited by mistake: the upgrade stops instead of adding a column of another type.
const SnapshotColumn& addedColumnByName(const SnapshotTable& table, QStringView name, SnapshotType expected)
{
    const SnapshotColumn* column = table.column(name);
    // Must come before the type check, which dereferences the pointer.
    if (!column)
        throw SqlException(SqlFailure::misuse, QStringLiteral("Table %1 has no column %2").arg(table.name(), name));
    if (column->type != expected) {
        // The four values go into a single arg() call, which fills all places in one pass, so a
        // percent sign inside a name is not taken for a placeholder.
        throw SqlException(SqlFailure::misuse,
                           QStringLiteral("Column %1.%2 is %3, not %4")
                               .arg(table.name(), name, snapshotTypeSql(column->type), snapshotTypeSql(expected)));
    }
    return *column;
}

namespace {

using T = SnapshotType;

// Creates the tables in the order listed.
void createTables(SnapshotMigrator& m, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        m.createTable(QString::fromLatin1(name));
}

void createTriggers(SnapshotMigrator& m, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        m.createTrigger(QString::fromLatin1(name));
}

// The three triggers that keep a full-text table in step with its content table, in the order
// insert, delete, update.
void createFullTextTable(SnapshotMigrator& m, const char* name)
{
    // Trigger names are built from the table name: "transcript_fts" gives transcript_fts_insert,
    // transcript_fts_delete and transcript_fts_update. The current schema must use exactly these
    // names, or createTrigger throws. The content table has to exist already, because SQLite
    // refuses a trigger on a missing table.
    m.createTable(QString::fromLatin1(name));
    const QString prefix = QString::fromLatin1(name);
    for (const char* event : {"_insert", "_delete", "_update"})
        m.createTrigger(prefix + QLatin1String(event));
}

} // namespace

void migrateToV2(SnapshotMigrator& m)
{
    // Added in snapshot order; ALTER TABLE appends, so the upgraded table ends with the columns in
    // the same sequence.
    m.addColumn(u"strokes", u"pen_type", T::text);
    m.addColumn(u"strokes", u"line_style", T::text);
}

void migrateToV3(SnapshotMigrator& m)
{
    m.addColumn(u"pages", u"width", T::real);
    m.addColumn(u"pages", u"height", T::real);
}

void migrateToV4(SnapshotMigrator& m)
{
    m.addColumn(u"folders", u"color_argb", T::integer);
    m.addColumn(u"notebooks", u"cover", T::text);
    // Nullable and without a default, as SQLite requires of an added column with a REFERENCES
    // clause while foreign keys are enforced. Existing notebooks therefore start with no cover
    // asset.
    m.addColumn(u"notebooks", u"cover_asset_id", T::text);
}

void migrateToV5(SnapshotMigrator& m)
{
    createTables(m, {"subjects", "planner_events"});
    // The index needs its table first, so it splits the list of tables at this point.
    m.createIndex(u"planner_events_by_start");
    createTables(m, {"planner_tasks", "focus_sessions"});
}

void migrateToV6(SnapshotMigrator& m)
{
    // Appended after created_at in an existing table, where a new file declares it earlier.
    m.addColumn(u"planner_events", u"skipped_days", T::text);
}

void migrateToV7(SnapshotMigrator& m)
{
    // Text stored in these tables is not searchable until migrateToV12 builds the full-text
    // tables.
    createTables(m, {"recordings", "recording_segments", "recording_marks", "transcript_segments"});
}

void migrateToV8(SnapshotMigrator& m)
{
    // Declared NOT NULL DEFAULT 0, so segments recorded before this version count as not
    // transcribed.
    m.addColumn(u"recording_segments", u"transcribed", T::integer);
}

void migrateToV9(SnapshotMigrator& m)
{
    m.createTable(u"stroke_audio");
    m.createIndex(u"stroke_audio_by_recording");
}

void migrateToV10(SnapshotMigrator& m)
{
    m.createTable(u"study_docs");
}

void migrateToV11(SnapshotMigrator& m)
{
    m.createTable(u"page_texts");
    m.createIndex(u"page_texts_by_page");
}

void migrateToV12(SnapshotMigrator& m)
{
    // Has to come first: pdf_text_fts names this table as its content. The content of the other
    // two full-text tables dates from versions 7 and 11.
    m.createTable(u"pdf_page_texts");
    const char* const fullText[] = {"transcript_fts", "page_text_fts", "pdf_text_fts"};
    for (const char* name : fullText)
        createFullTextTable(m, name);
    // The new indexes start empty; fill them from the transcripts and texts that exist already.
    for (const char* name : fullText)
        m.run(QStringLiteral("INSERT INTO %1(%1) VALUES ('rebuild')").arg(QLatin1String(name)));
}

void migrateToV13(SnapshotMigrator& m)
{
    m.createTable(u"notebook_versions");
    m.createIndex(u"notebook_versions_by_notebook");
    m.createTable(u"notebook_version_assets");
}

void migrateToV14(SnapshotMigrator& m)
{
    // Tables come before the indexes and triggers that need them. The step inserts no rows, so
    // content from before the upgrade is not placed in shared_outbox.
    createTables(
        m, {"shared_links", "shared_outbox", "shared_comments", "shared_blocked", "shared_assets", "shared_sync_flag"});
    m.createIndex(u"shared_outbox_by_notebook");
    m.createIndex(u"shared_comments_by_page");
    createTriggers(m,
                   {"shared_pages_insert", "shared_pages_update", "shared_pages_delete", "shared_strokes_insert",
                    "shared_strokes_update", "shared_strokes_delete", "shared_texts_insert", "shared_texts_update",
                    "shared_texts_delete", "shared_notebook_title"});
}

void migrateToV15(SnapshotMigrator& m)
{
    // page_id is the primary key of ink_changes, which is why the seeding below selects DISTINCT:
    // a page with three pen strokes must give one row, not three.
    createTables(m, {"ink_page_texts", "ink_changes"});
    // No rebuild follows here, unlike in migrateToV12: ink_page_texts was created a moment ago and
    // is still empty.
    createFullTextTable(m, "ink_text_fts");
    createTriggers(m, {"ink_changes_insert", "ink_changes_update", "ink_changes_delete"});
    // Every page that already holds pen strokes starts at version 1; a page without any has no row.
    m.run(QStringLiteral("INSERT INTO ink_changes (page_id, version) SELECT DISTINCT page_id, 1 FROM strokes "
                         "WHERE tool = 'pen'"));
}

void migrateToV16(SnapshotMigrator& m)
{
    // Comments from before this version count as seen (the column's default).
    m.addColumn(u"shared_comments", u"seen", T::integer);
}

void migrateToV17(SnapshotMigrator& m)
{
    // As in migrateToV14, nothing is queued for rows that exist already; the outbox starts empty.
    createTables(m, {"planner_sync", "planner_outbox"});
    createTriggers(m,
                   {"planner_subjects_insert", "planner_subjects_update", "planner_subjects_delete",
                    "planner_events_insert", "planner_events_update", "planner_events_delete", "planner_tasks_insert",
                    "planner_tasks_update", "planner_tasks_delete", "planner_focus_insert", "planner_focus_update",
                    "planner_focus_delete"});
}

void migrateToV18(SnapshotMigrator& m)
{
    m.createTable(u"page_images");
    createTriggers(m, {"shared_images_insert", "shared_images_update", "shared_images_delete"});
}

UpgradeStep upgradeStepInto(int version)
{
    // The position in this array decides the version, so a new step goes at the end and
    // kLastSnapshotVersion has to rise with it.
    static constexpr UpgradeStep steps[] = {migrateToV2,  migrateToV3,  migrateToV4,  migrateToV5,  migrateToV6,
                                            migrateToV7,  migrateToV8,  migrateToV9,  migrateToV10, migrateToV11,
                                            migrateToV12, migrateToV13, migrateToV14, migrateToV15, migrateToV16,
                                            migrateToV17, migrateToV18};
    // Keeps the index inside the array. Version 1 gives null because it is only a starting point,
    // never a target.
    if (version < kFirstSnapshotVersion || version > kLastSnapshotVersion)
        return nullptr;
    // Version 2 is entry 0; version 12 is entry 12 - 2 = 10, migrateToV12.
    return steps[version - kFirstSnapshotVersion];
}

} // namespace brivane
