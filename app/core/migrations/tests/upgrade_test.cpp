// Files of every older version, with rows in them, opened by the app's database: they end with
// the schema of a new file and keep every row.

#include "app/core/migrations/tests/migration_fixture.h"

#include <sqlite3.h>

namespace brivane::testing {
namespace {

// The parameter is the schema version at which the old file is created.
class UpgradeFromVersion : public MigrationTest, public ::testing::WithParamInterface<int> { };

// Counts the rows in which a full-text table finds the word. Naming the table itself on the left
// of MATCH searches all its columns. A table name cannot be a bound value, so it is put into the
// text, at both places marked %1; the word is bound.
qint64 matches(RawFile& file, const char* table, const char* word)
{
    return file
        .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %1 MATCH ?").arg(QLatin1String(table)),
                {QString::fromUtf8(word)})
        .toInteger();
}

TEST_P(UpgradeFromVersion, EndsLikeANewFileAndKeepsEveryRow)
{
    // Builds the old file, records its rows, and lets the app's database upgrade it. The inner
    // scope ends the raw connection before the app opens the same path.
    const int from = GetParam();
    RowDump before;
    {
        RawFile file(path());
        createFileAtVersion(file, from);
        fillRowsOfVersion(file, from);
        // A file stamped with another version would start the upgrade at the wrong step, and the
        // checks below would say nothing about this one.
        ASSERT_EQ(file.userVersion(), from);
        before = dumpRows(file);
    }
    const auto failure = openOnce();
    ASSERT_FALSE(failure) << failure->message().toStdString();

    RawFile file(path());
    EXPECT_EQ(file.userVersion(), 18);

    // The same entities, the same SQL for every index and trigger, the same columns by name.
    const SchemaFacts expected = newFileFacts();
    // The facts are compared by column name because added columns stand at the end of an upgraded
    // table, while a new file may declare them earlier, as with skipped_days.
    const SchemaFacts actual = schemaFactsOf(file);
    EXPECT_EQ(actual.entities, expected.entities);
    EXPECT_EQ(actual.statements, expected.statements);
    EXPECT_EQ(actual.columns.keys(), expected.columns.keys());
    // The loop repeats the comparison table by table so that a failure names its table. value()
    // gives an empty result for a missing key, so a lost table is reported here without a crash.
    for (auto it = expected.columns.cbegin(); it != expected.columns.cend(); ++it) {
        EXPECT_EQ(actual.columns.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(actual.foreignKeys.value(it.key()), expected.foreignKeys.value(it.key())) << it.key().toStdString();
    }

    // Old rows keep their values; columns added since get their defaults.
    const RowDump after = dumpRows(file);
    // Only tables that the old file had are visited; those created by later steps have no earlier
    // rows to compare.
    for (auto table = before.cbegin(); table != before.cend(); ++table) {
        const auto& oldRows = table.value();
        const auto& newRows = after.value(table.key());
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i. Rows are paired by position, so dumpRows has to return them in the same order
        // before and after.
        ASSERT_EQ(newRows.size(), oldRows.size()) << table.key().toStdString();
        for (size_t i = 0; i < oldRows.size(); ++i) {
            // Goes through the columns of the new row. From version 1, a stroke has no old
            // pen_type and is held to the column's default; from version 2 on, it must keep the
            // value it had.
            for (auto column = newRows[i].cbegin(); column != newRows[i].cend(); ++column) {
                const SqlValue want = oldRows[i].contains(column.key())
                    ? oldRows[i].value(column.key())
                    : defaultOfAddedColumn(table.key(), column.key());
                EXPECT_EQ(column.value(), want) << table.key().toStdString() << '.' << column.key().toStdString();
            }
        }
    }

    // Old text is found through the full-text tables, whose indexes agree with their content.
    if (from >= 7) {
        // Transcripts exist from version 7 but their index only from 12. For files from 7 to 11
        // this match therefore depends on the 'rebuild' in migrateToV12.
        EXPECT_EQ(matches(file, "transcript_fts", "powerhouse"), 1);
    }
    if (from >= 11) {
        // Page texts start at version 11, so a file from exactly that version also relies on the
        // rebuild.
        EXPECT_EQ(matches(file, "page_text_fts", "fotosintesis"), 1);
    }
    if (from >= 12) {
        // pdf_page_texts arrives in the same step as its index, so a file older than 12 has no
        // such text to find.
        EXPECT_EQ(matches(file, "pdf_text_fts", "entanglement"), 1);
    }
    if (from >= 15) {
        EXPECT_EQ(matches(file, "ink_text_fts", "osmosis"), 1);
    }
    // In FTS5, an insert into the column named like the table is a command, not a new row. An
    // inconsistency it finds comes back as an SQL error, so passing means not throwing.
    for (const char* table : {"transcript_fts", "page_text_fts", "pdf_text_fts", "ink_text_fts"})
        EXPECT_NO_THROW(file.exec(QStringLiteral("INSERT INTO %1(%1) VALUES ('integrity-check')").arg(table))) << table;

    // Only p1 holds pen strokes; the seeding gives it version 1 (later files counted each one).
    const SqlRows ink = file.select(QStringLiteral("SELECT page_id, version FROM ink_changes"));
    // Files before 15 get their row from migrateToV15, which always writes version 1. Later files
    // already carry a counted version that depends on the rows filled in, so only the number of
    // rows is checked.
    if (from < 15)
        EXPECT_EQ(ink, SqlRows({"page_id", "version"}, {"p1", 1}));
    else
        EXPECT_EQ(ink.size(), 1);

    // Flag columns refuse 2 and tag names stay unique in upgraded tables too.
    const char* const refused[] = {
        "INSERT INTO planner_events (id, title, kind, start_at, end_at, all_day, created_at) VALUES ('x', '', '', 0, 0, 2, 0)",
        "INSERT INTO planner_events (id, title, kind, start_at, end_at, repeat_weekly, created_at) VALUES ('x', '', '', 0, 0, 2, 0)",
        "INSERT INTO planner_tasks (id, title, due_has_time, created_at) VALUES ('x', '', 2, 0)",
        "INSERT INTO planner_tasks (id, title, done, created_at) VALUES ('x', '', 2, 0)",
        "INSERT INTO recording_segments (recording_id, seq, path, transcribed) VALUES ('r1', 9, '', 2)",
        "INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb, bold) "
        "VALUES ('x', 'p1', 0, 0, 0, '', '', 0, 0, 2)",
        "INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, created_at, seen) "
        "VALUES ('x', 'n1', 'p1', '', '', '', 0, 2)",
        "INSERT INTO tags (id, name) VALUES ('t2', 'exam')",
    };
    // ADD_FAILURE does not end the test, so one accepted statement does not hide the result of the
    // others.
    for (const char* sql : refused) {
        try {
            file.exec(QString::fromUtf8(sql));
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const SqlException& e) {
            // The code matters as much as the throw: a misspelt column or table would also throw,
            // but with a different code, and would prove nothing about the constraints.
            EXPECT_EQ(e.primaryCode(), SQLITE_CONSTRAINT) << sql;
        }
    }
}

// Range leaves out its end, so this runs versions 1 to 17, named from1 to from17. When the schema
// gains a version, the end has to move with it.
INSTANTIATE_TEST_SUITE_P(EveryOlderVersion, UpgradeFromVersion, ::testing::Range(1, 18),
                         [](const auto& info) { return "from" + std::to_string(info.param); });

// The triggers of an upgraded file work with the set-up of the app's connection.
TEST_F(MigrationTest, UpgradedTriggersQueueSharedChangesAndCountInk)
{
    {
        // Version 13 comes just before the sharing tables, so the sharing, ink and image tables
        // and their triggers used below are all made by upgrade steps.
        RawFile file(path());
        createFileAtVersion(file, 13);
        fillRowsOfVersion(file, 13);
    }
    auto db = openDatabase();
    // Waits for each statement before the next is sent, which keeps the outbox order below
    // predictable.
    auto exec = [&](const char* sql) { await(db->customStatement(QString::fromUtf8(sql), {}, {})); };
    exec(
        "INSERT INTO shared_links (notebook_id, member_id, token, role, my_name) VALUES ('n1', 'm', 't', 'owner', 'Ana')");
    exec("INSERT INTO page_images (id, page_id, asset_id, x, y, width, height, z_index) "
         "VALUES ('img1', 'p1', 'a1', 0, 0, 10, 10, 0)");
    // A pen stroke on p1, the page that the upgrade has already seeded with version 1.
    exec("INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) "
         "VALUES ('s9', 'p1', 5, 'pen', 0, 1.0, x'01')");
    exec("INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb) "
         "VALUES ('pt9', 'p2', 0, 0, 0, 'zebra crossing', 'Nunito', 12, 0)");
    // Ordering by seq gives the order of the inserts above: image, stroke, text. The values are
    // listed flat, three to a row.
    EXPECT_EQ(await(db->customSelect(QStringLiteral("SELECT entity, entity_id, op FROM shared_outbox ORDER BY seq"))),
              SqlRows({"entity", "entity_id", "op"},
                      {"image", "img1", "upsert", "stroke", "s9", "upsert", "text", "pt9", "upsert"}));
    // Seeded with 1, plus one for stroke s9, gives 2. The text put on p2 is not ink, so p2 has no
    // row.
    EXPECT_EQ(await(db->customSelect(QStringLiteral("SELECT page_id, version FROM ink_changes"))),
              SqlRows({"page_id", "version"}, {"p1", 2}));
    EXPECT_EQ(
        await(db->customSelect(QStringLiteral("SELECT count(*) FROM page_text_fts WHERE page_text_fts MATCH 'zebra'")))
            .at(0, 0)
            .toInteger(),
        1);
    // Deleting a page removes what belongs to it, through the actions of the upgraded tables.
    exec("DELETE FROM pages WHERE id = 'p1'");
    // Counts cannot be negative, so a sum of 0 means that each of the three is 0. The images and
    // stroke audio are counted over the whole table, not just for p1.
    EXPECT_EQ(await(db->customSelect(
                        QStringLiteral("SELECT (SELECT count(*) FROM strokes WHERE page_id = 'p1') + "
                                       "(SELECT count(*) FROM page_images) + (SELECT count(*) FROM stroke_audio)")))
                  .at(0, 0)
                  .toInteger(),
              0);
    await(db->close());
}

} // namespace
} // namespace brivane::testing
