// The frozen snapshots: what each version holds, the statements made from them, and the
// agreement of the last one with the current schema description.

#include "app/core/migrations/tests/migration_fixture.h"
#include "app/core/migrations/upgrade_steps.h"
#include "app/core/schema.h"

#include <stdexcept>

namespace brivane::testing {
namespace {

using SnapshotTest = MigrationTest;

// Pins the number of entities in each snapshot from 2 to 18. The counts follow the upgrade steps:
// version 5 adds four tables and one index (9 to 14), while versions 3 and 4 add columns only and
// stay at 9. Version 12 rises by four, not thirteen, because the nine full-text triggers it
// creates are left out of the snapshots.
TEST(SchemaSnapshot, EachVersionHoldsItsEntities)
{
    // Tables (full-text ones included), indexes and triggers at each version.
    const std::map<int, int> counts = {{2, 9},   {3, 9},   {4, 9},   {5, 14},  {6, 14},  {7, 18},
                                       {8, 18},  {9, 20},  {10, 21}, {11, 23}, {12, 27}, {13, 30},
                                       {14, 48}, {15, 54}, {16, 54}, {17, 68}, {18, 72}};
    for (const auto& [version, count] : counts)
        EXPECT_EQ(int(SchemaSnapshot(version).entities().size()), count) << version;
    // 1 and 19 are the values just outside the range. Version 1 has no snapshot because no step
    // leads into it.
    EXPECT_THROW(SchemaSnapshot(1), std::invalid_argument);
    EXPECT_THROW(SchemaSnapshot(19), std::invalid_argument);

    // The last snapshot is the current schema less the twelve full-text triggers.
    QStringList current;
    // The trailing underscore in the pattern matters: transcript_fts_insert is dropped as a
    // trigger, while the table transcript_fts has nothing after "_fts" and stays in the list.
    for (const auto& entity : appSchemaEntities()) {
        if (!QString::fromUtf8(entity.name).contains(QLatin1String("_fts_")))
            current << QString::fromUtf8(entity.name);
    }
    QStringList last;
    for (const auto& entity : SchemaSnapshot(18).entities())
        last << QString::fromUtf8(entity.name);
    // Sorting both lists makes this a comparison of names alone; the order in which the two
    // descriptions declare their entities may differ. A missing, extra or doubled name still
    // fails.
    current.sort();
    last.sort();
    EXPECT_EQ(last, current);
}

TEST(SchemaSnapshot, IndexAndTriggerTextsEqualTheCurrentSchema)
{
    // Walks the frozen index and trigger texts and looks each one up by name in the current
    // schema, so editing such a text there without the frozen one fails here.
    for (const auto& def : snapshotStatementDefs()) {
        const SchemaEntity* found = nullptr;
        for (const auto& entity : appSchemaEntities()) {
            if (QLatin1String(entity.name) == QLatin1String(def.name))
                found = &entity;
        }
        // Has to be an ASSERT: the lines below dereference found, which stays null when the
        // current schema has no entity of that name.
        ASSERT_TRUE(found) << def.name;
        EXPECT_STREQ(def.sql, found->sql);
        // The owning table is compared for triggers only; for an index, the SQL text is the whole
        // check.
        if (def.kind == SnapshotEntityKind::trigger) {
            EXPECT_STREQ(def.table, found->onTable) << def.name;
        }
    }
}

TEST(SchemaSnapshot, TablesGrowTheirColumnsByVersion)
{
    // Joins the column names in the order the snapshot lists them, so the expectations below fix
    // the order as well as the set.
    const auto names = [](const SnapshotTable& table) {
        QStringList result;
        for (const auto* column : table.columns())
            result << QString::fromUtf8(column->name);
        return result.join(QLatin1Char(' '));
    };
    // pen_type and line_style stand last, in the same order in which migrateToV2 appends them.
    EXPECT_EQ(names(SchemaSnapshot(2).table(u"strokes")),
              "id page_id z_index tool color_argb base_width points pen_type line_style");
    // Version 3 is the last without the two cover columns, which migrateToV4 adds.
    EXPECT_EQ(names(SchemaSnapshot(3).table(u"notebooks")), "id title folder_id created_at updated_at");
    EXPECT_EQ(names(SchemaSnapshot(4).table(u"notebooks")),
              "id title folder_id created_at updated_at cover cover_asset_id");
    // column() gives a null pointer for a column the version lacks, so the check works on both
    // sides of the step that adds it: absent at 5, present at 6.
    EXPECT_FALSE(SchemaSnapshot(5).table(u"planner_events").column(u"skipped_days"));
    // skipped_days is listed before reminder_minutes and created_at, the place a new file gives
    // it. An upgraded file has it at the end, so code must not read these columns by position.
    EXPECT_EQ(names(SchemaSnapshot(6).table(u"planner_events")),
              "id title kind subject_id start_at end_at all_day location notes repeat_weekly repeat_until skipped_days "
              "reminder_minutes created_at");
    EXPECT_FALSE(SchemaSnapshot(15).table(u"shared_comments").column(u"seen"));
    EXPECT_TRUE(SchemaSnapshot(16).table(u"shared_comments").column(u"seen"));

    // A step that asks for what its version does not hold is a programming error.
    EXPECT_THROW(SchemaSnapshot(4).table(u"subjects"), SqlException);
    // The index arrives with version 14, so 13 is the last snapshot that must refuse it.
    EXPECT_THROW(SchemaSnapshot(13).statement(u"shared_outbox_by_notebook"), SqlException);
    const SnapshotTable strokes = SchemaSnapshot(2).table(u"strokes");
    // The std::string makes this a comparison of characters; two const char pointers would be
    // compared by address.
    EXPECT_EQ(addedColumnByName(strokes, u"pen_type", SnapshotType::text).name, std::string("pen_type"));
    // The column exists but the type is wrong; the next line has a name that does not exist. Both
    // must throw, so a mistyped step stops before any SQL is run.
    EXPECT_THROW(addedColumnByName(strokes, u"pen_type", SnapshotType::integer), SqlException);
    EXPECT_THROW(addedColumnByName(strokes, u"pen_kind", SnapshotType::text), SqlException);
}

TEST(SchemaSnapshot, StatementsAreWrittenInTheirFrozenForm)
{
    const SchemaSnapshot v18(18);
    const SnapshotTable notebooks = v18.table(u"notebooks");
    struct Case {
        QString actual;
        const char* expected;
    };
    // The comparison is exact, spacing included. The cases cover a key declared at the end of the
    // table, a key declared on its column, AUTOINCREMENT, a full-text table with its content
    // options, and added columns with a reference or with a default and a CHECK.
    const Case cases[] = {
        {snapshotCreateTableSql(SchemaSnapshot(3).table(u"folders")),
         R"(CREATE TABLE IF NOT EXISTS "folders" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "parent_id" TEXT NULL )"
         R"(REFERENCES folders(id)ON DELETE CASCADE, "created_at" INTEGER NOT NULL, PRIMARY KEY(id));)"},
        {snapshotCreateTableSql(v18.table(u"ink_changes")),
         R"(CREATE TABLE IF NOT EXISTS "ink_changes" ("page_id" TEXT NOT NULL PRIMARY KEY, "version" INTEGER NOT NULL);)"},
        {snapshotCreateTableSql(v18.table(u"planner_outbox")),
         R"(CREATE TABLE IF NOT EXISTS "planner_outbox" ("seq" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, )"
         R"("entity" TEXT NOT NULL, "entity_id" TEXT NOT NULL, "op" TEXT NOT NULL);)"},
        {snapshotCreateTableSql(v18.table(u"pdf_text_fts")),
         R"(CREATE VIRTUAL TABLE IF NOT EXISTS "pdf_text_fts" USING fts5(body, content='pdf_page_texts', )"
         R"(content_rowid='rowid', tokenize='unicode61 remove_diacritics 2');)"},
        {snapshotAddColumnSql(notebooks, *notebooks.column(u"cover_asset_id")),
         R"(ALTER TABLE "notebooks" ADD COLUMN "cover_asset_id" TEXT NULL REFERENCES assets(id)ON DELETE SET NULL;)"},
        {snapshotAddColumnSql(v18.table(u"recording_segments"),
                              *v18.table(u"recording_segments").column(u"transcribed")),
         R"(ALTER TABLE "recording_segments" ADD COLUMN "transcribed" INTEGER NOT NULL DEFAULT 0 )"
         R"(CHECK (transcribed IN (0, 1));)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(SchemaSnapshot, EveryAddedColumnCanBeAddedToATableWithRows)
{
    // SQLite adds a NOT NULL column only with a default, and a referencing one only with a
    // NULL default.
    int added = 0;
    for (const auto& table : snapshotTableDefs()) {
        for (const auto& column : table.columns) {
            // A column as old as its table comes with CREATE TABLE and never goes through ALTER
            // TABLE, so the two rules do not concern it.
            if (column.addedIn <= table.createdIn)
                continue;
            ++added;
            const QString constraint = QString::fromUtf8(column.constraint);
            // Either property is enough: a nullable column fills old rows with NULL, any other
            // needs a default to fill them with.
            EXPECT_TRUE(column.nullable() || !column.defaultSql().isEmpty()) << column.name;
            if (constraint.contains(QLatin1String("REFERENCES"))) {
                EXPECT_TRUE(column.nullable() && column.defaultSql().isEmpty()) << column.name;
            }
            // Shows only that a step into that version exists, not that the step really adds the
            // column; the upgrade tests compare the resulting columns.
            EXPECT_NE(upgradeStepInto(column.addedIn), nullptr) << column.name;
        }
    }
    // Two columns each into versions 2 and 3, three into 4, and one each into 6, 8 and 16 make
    // ten. The fixed number also keeps the loop from passing because it found nothing to check.
    EXPECT_EQ(added, 10);
}

TEST_F(SnapshotTest, LastSnapshotDeclaresTheTablesOfANewFile)
{
    // Built from the snapshot alone, column order included: only the written form differs.
    {
        // The inner scope ends this RawFile before another one opens the same path to read the
        // result.
        RawFile file(path());
        const SchemaSnapshot v18(18);
        // Indexes and triggers are skipped, so only columns and foreign keys are compared below,
        // not the full set of entities.
        for (const auto& entity : v18.entities()) {
            if (entity.table)
                file.exec(snapshotCreateTableSql(SnapshotTable(*entity.table, 18)));
        }
    }
    RawFile file(path());
    const SchemaFacts facts = schemaFactsOf(file);
    const SchemaFacts expected = newFileFacts();
    EXPECT_EQ(facts.columns, expected.columns);
    EXPECT_EQ(facts.foreignKeys, expected.foreignKeys);
    // Reads a table's column names in declared order, as one string. This catches a swapped pair
    // of columns that a comparison by name would let through.
    const auto ordered = [&](RawFile& f, const char* table) {
        return f.scalar(QStringLiteral("SELECT group_concat(name, ' ') FROM pragma_table_info('%1')").arg(table))
            .toText();
    };
    // A second directory keeps the file made by the app's database apart from the one built out of
    // the snapshot.
    QTemporaryDir other;
    {
        auto db = openDatabase(other.path());
        await(db->customSelect(QStringLiteral("SELECT 1")));
        await(db->close());
    }
    RawFile fresh(other.path() + QStringLiteral("/varnelode.sqlite"));
    for (const auto* table : appTables())
        EXPECT_EQ(ordered(file, table->name), ordered(fresh, table->name)) << table->name;
}

} // namespace
} // namespace brivane::testing
