/*
 * Builds SQLite files the way older schema versions left them and reduces a file to plain values
 * that tests can compare. A test creates the schema of a version, adds its rows and records a dump
 * through a RawFile, then opens the same path through the app's database, which upgrades it. The
 * same functions then describe the result, to be held against the earlier dump or against the
 * facts of a newly created file. The two sides share nothing but the file on disk, so what one has
 * not yet written there the other does not see.
 */
#include "app/core/migrations/tests/migration_fixture.h"

#include "app/core/migrations/schema_snapshot.h"
#include "app/core/schema.h"

#include <QFile>
#include <QRegularExpression>

namespace brivane::testing {

namespace {

// Version 1 as an early release created it; nothing in the app creates these any more.
const char* const kVersionOneSchema[] = {
    "CREATE TABLE folders (id TEXT NOT NULL, name TEXT NOT NULL, parent_id TEXT NULL REFERENCES folders (id) "
    "ON DELETE CASCADE, created_at INTEGER NOT NULL, PRIMARY KEY (id))",
    "CREATE TABLE assets (id TEXT NOT NULL, kind TEXT NOT NULL, relative_path TEXT NOT NULL, original_name TEXT NULL, "
    "byte_size INTEGER NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (id))",
    "CREATE TABLE notebooks (id TEXT NOT NULL, title TEXT NOT NULL, folder_id TEXT NULL REFERENCES folders (id) "
    "ON DELETE SET NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (id))",
    "CREATE TABLE pages (id TEXT NOT NULL, notebook_id TEXT NOT NULL REFERENCES notebooks (id) ON DELETE CASCADE, "
    "page_index INTEGER NOT NULL, background TEXT NOT NULL, background_asset_id TEXT NULL REFERENCES assets (id) "
    "ON DELETE SET NULL, background_page_number INTEGER NULL, PRIMARY KEY (id))",
    "CREATE TABLE tags (id TEXT NOT NULL, name TEXT NOT NULL UNIQUE, PRIMARY KEY (id))",
    "CREATE TABLE notebook_tags (notebook_id TEXT NOT NULL REFERENCES notebooks (id) ON DELETE CASCADE, "
    "tag_id TEXT NOT NULL REFERENCES tags (id) ON DELETE CASCADE, PRIMARY KEY (notebook_id, tag_id))",
    "CREATE TABLE strokes (id TEXT NOT NULL, page_id TEXT NOT NULL REFERENCES pages (id) ON DELETE CASCADE, "
    "z_index INTEGER NOT NULL, tool TEXT NOT NULL, color_argb INTEGER NOT NULL, base_width REAL NOT NULL, "
    "points BLOB NOT NULL, PRIMARY KEY (id))",
    "CREATE INDEX pages_by_notebook ON pages (notebook_id, page_index)",
    "CREATE INDEX strokes_by_page ON strokes (page_id, z_index)",
};

// Entries accumulate and run in array order: a file of version 5 gets those marked 1 to 5. An
// entry also runs against the versions after its own, so a column added later goes unnamed in it
// and must be nullable or have a default. From version 2 on, s1 is inserted without pen_type in
// this way.
struct FixtureRow {
    int version; // the first version whose files get the row
    const char* sql;
};

// p1 holds pen and highlighter strokes, p2 only highlighter ones: only p1 has pen ink.
const FixtureRow kRows[] = {
    {1, "INSERT INTO folders (id, name, parent_id, created_at) VALUES ('f1', 'Maths', NULL, 100)"},
    {1,
     "INSERT INTO assets (id, kind, relative_path, original_name, byte_size, created_at) "
     "VALUES ('a1', 'image', 'assets/a1.png', 'photo.png', 2048, 100)"},
    {1,
     "INSERT INTO notebooks (id, title, folder_id, created_at, updated_at) VALUES ('n1', 'Physics', 'f1', 100, 200)"},
    {1,
     "INSERT INTO pages (id, notebook_id, page_index, background, background_asset_id, background_page_number) "
     "VALUES ('p1', 'n1', 0, 'ruled', NULL, NULL), ('p2', 'n1', 1, 'pdf', 'a1', 3)"},
    {1, "INSERT INTO tags (id, name) VALUES ('t1', 'exam')"},
    {1, "INSERT INTO notebook_tags (notebook_id, tag_id) VALUES ('n1', 't1')"},
    {1,
     "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) VALUES "
     "('s1', 'p1', 0, 'pen', -16777216, 2.5, x'0102'), ('s2', 'p1', 1, 'highlighter', -256, 8.0, x'03'), "
     "('s3', 'p2', 0, 'highlighter', -256, 8.0, x'04')"},
    {2,
     "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points, pen_type, line_style) "
     "VALUES ('s4', 'p1', 2, 'pen', -16776961, 1.5, x'05', 'pencil', 'dashed')"},
    {3,
     "INSERT INTO pages (id, notebook_id, page_index, background, width, height) "
     "VALUES ('p3', 'n1', 2, 'blank', 420.0, 595.0)"},
    {4, "INSERT INTO folders (id, name, parent_id, created_at, color_argb) VALUES ('f2', 'Art', 'f1', 300, -65536)"},
    {4,
     "INSERT INTO notebooks (id, title, folder_id, created_at, updated_at, cover, cover_asset_id) "
     "VALUES ('n2', 'Chemistry', NULL, 300, 400, 'cover-blue', 'a1')"},
    {5,
     "INSERT INTO subjects (id, name, color_argb, folder_id, created_at) VALUES ('sub1', 'Biology', -16711936, 'f1', 500)"},
    {5,
     "INSERT INTO planner_events (id, title, kind, subject_id, start_at, end_at, all_day, location, notes, "
     "repeat_weekly, repeat_until, reminder_minutes, created_at) "
     "VALUES ('e1', 'Lecture', 'class', 'sub1', 1000, 2000, 0, 'Room 4', 'bring notes', 1, 5000, 15, 900)"},
    {5,
     "INSERT INTO planner_tasks (id, title, notes, subject_id, event_id, due_at, due_has_time, priority, done, "
     "completed_at, reminder_minutes, created_at) "
     "VALUES ('k1', 'Essay', NULL, 'sub1', 'e1', 3000, 1, 'high', 0, NULL, 30, 900)"},
    {5,
     "INSERT INTO focus_sessions (id, kind, subject_id, task_id, started_at, planned_seconds, actual_seconds) "
     "VALUES ('fs1', 'pomodoro', 'sub1', 'k1', 1000, 1500, 1490)"},
    {6,
     "INSERT INTO planner_events (id, title, kind, start_at, end_at, skipped_days, created_at) "
     "VALUES ('e2', 'Lab', 'lab', 3000, 4000, '[20]', 950)"},
    {7,
     "INSERT INTO recordings (id, title, created_at, duration_ms, status, notebook_id) "
     "VALUES ('r1', 'Lecture 1', 1000, 60000, 'done', 'n1')"},
    {7,
     "INSERT INTO recording_segments (recording_id, seq, path, duration_ms) VALUES ('r1', 0, 'recordings/r1/0.m4a', 60000)"},
    {7, "INSERT INTO recording_marks (id, recording_id, at_ms, label) VALUES ('m1', 'r1', 1500, 'important')"},
    {7,
     "INSERT INTO transcript_segments (recording_id, start_ms, end_ms, content) "
     "VALUES ('r1', 0, 5000, 'The mitochondria is the powerhouse of the cell')"},
    {8,
     "INSERT INTO recording_segments (recording_id, seq, path, duration_ms, transcribed) "
     "VALUES ('r1', 1, 'recordings/r1/1.m4a', 30000, 1)"},
    {9, "INSERT INTO stroke_audio (stroke_id, recording_id, at_ms) VALUES ('s1', 'r1', 1200)"},
    {10,
     "INSERT INTO study_docs (id, title, kind, engine, sources, content, created_at, updated_at) "
     "VALUES ('d1', 'Cards', 'flashcards', 'local', '[\"n1\"]', '{}', 100, 200)"},
    {11,
     "INSERT INTO page_texts (id, page_id, x, y, width, body, font, font_size, color_argb, bold) "
     "VALUES ('pt1', 'p1', 10.0, 20.0, 200.0, 'Fotosíntesis en plantas', 'Nunito', 14.0, -16777216, 1)"},
    {12, "INSERT INTO pdf_page_texts (page_id, body) VALUES ('p2', 'Quantum entanglement handout')"},
    {13,
     "INSERT INTO notebook_versions (id, notebook_id, created_at, page_count, stroke_count, hash, data) "
     "VALUES ('v1', 'n1', 100, 3, 4, 'abc', x'00ff')"},
    {13, "INSERT INTO notebook_version_assets (version_id, asset_id) VALUES ('v1', 'a1')"},
    // Releases of these versions created the flag row on every open.
    {14, "INSERT INTO shared_sync_flag (id, applying) VALUES (1, 0)"},
    {14,
     "INSERT INTO shared_links (notebook_id, member_id, token, role, my_name, rev, last_sync_at, last_error) "
     "VALUES ('n1', 'mem1', 'tok', 'owner', 'Ana', 3, 1000, NULL)"},
    {14,
     "INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op) VALUES ('n1', 'page', 'p1', 'p1', 'upsert')"},
    {14,
     "INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, created_at) "
     "VALUES ('c1', 'n1', 'p1', 'mem2', 'Ben', 'Nice', 1000)"},
    {14, "INSERT INTO shared_blocked (notebook_id, member_id) VALUES ('n1', 'mem3')"},
    {14, "INSERT INTO shared_assets (notebook_id, asset_id) VALUES ('n1', 'a1')"},
    {15, "INSERT INTO ink_page_texts (page_id, body, signature) VALUES ('p1', 'handwritten osmosis', 'sig1')"},
    {16,
     "INSERT INTO shared_comments (id, notebook_id, page_id, member_id, author, body, created_at, seen) "
     "VALUES ('c2', 'n1', 'p1', 'mem2', 'Ben', 'Seen?', 1100, 0)"},
    {17, "INSERT INTO planner_sync (id, enabled, applying, rev) VALUES (1, 1, 0, 7)"},
    {17, "INSERT INTO planner_outbox (entity, entity_id, op) VALUES ('task', 'k1', 'upsert')"},
};

// FTS5 keeps its index in ordinary tables named after the virtual table plus one of these endings.
// The match is anchored at the end: x_fts_data is a shadow, x_fts itself is not.
bool isFullTextShadow(const QString& name)
{
    static const QRegularExpression shadow(QStringLiteral("_fts_(data|idx|docsize|config|content)$"));
    return shadow.match(name).hasMatch();
}

} // namespace

// Without a schema plan, opening an old file does not upgrade it, so a test can read the version a
// failed upgrade stopped at. The last argument drops the functions handed to it without running
// them.
RawFile::RawFile(const QString& path)
    : context_(SqlOpenOptions{path, 1000}, std::nullopt, [](std::function<void()>) {})
{
    // Done at construction so that context() can go to a SqlMigrator before exec or select was
    // ever called, as the runner tests do.
    context_.ensureReady();
}

// Takes the first column of the first row; a query without rows gives a default SqlValue instead
// of reading a cell that isn't there.
SqlValue RawFile::scalar(const QString& sql, SqlArgs args)
{
    const SqlRows rows = select(sql, std::move(args));
    return rows.isEmpty() ? SqlValue() : rows.at(0, 0);
}

void createFileAtVersion(RawFile& file, int version)
{
    if (version == 1) {
        // Order matters here: the two indexes come last because SQLite refuses an index on a table
        // that does not exist yet.
        for (const char* sql : kVersionOneSchema)
            file.exec(QString::fromUtf8(sql));
    } else {
        const SchemaSnapshot snapshot(version);
        // An entity without a table must carry a statement, as that pointer is used unchecked.
        for (const auto& entity : snapshot.entities()) {
            if (entity.table)
                file.exec(snapshotCreateTableSql(SnapshotTable(*entity.table, version)));
            else
                file.exec(QString::fromUtf8(entity.statement->sql));
        }
        // These triggers are taken from the current schema, not from the snapshot, so a change to
        // the SQL of one also changes the older files built here.
        for (const auto& entity : appSchemaEntities()) {
            const QString name = QString::fromUtf8(entity.name);
            if (entity.kind != SchemaEntityKind::trigger || !name.contains(QLatin1String("_fts_")))
                continue;
            // SQLite accepts a trigger whose body names a missing table, but the statement that
            // later fires it fails. Leaving out triggers whose written table the version lacks
            // keeps the fixture inserts working.
            if (snapshot.hasTable(QString::fromUtf8(entity.writesTable)))
                file.exec(QString::fromUtf8(entity.sql));
        }
    }
    file.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Needs the tables from createFileAtVersion with the same version. For version 9 it runs the
// entries up to stroke_audio and skips study_docs, which starts at 10.
void fillRowsOfVersion(RawFile& file, int version)
{
    for (const auto& row : kRows) {
        if (row.version <= version)
            file.exec(QString::fromUtf8(row.sql));
    }
}

SchemaFacts schemaFactsOf(RawFile& file)
{
    SchemaFacts facts;
    QStringList tables;
    for (const auto row : file.select(QStringLiteral("SELECT type, name, sql FROM sqlite_master"))) {
        const QString type = row.value(0).toText();
        const QString name = row.value(1).toText();
        facts.entities << type + QLatin1Char(' ') + name;
        // The SQL is NULL for the indexes SQLite makes itself for PRIMARY KEY and UNIQUE. Table
        // SQL is left out because ALTER TABLE edits the stored text, so an upgraded table can read
        // differently from a new one with the same columns; tables are compared by columns and
        // keys instead.
        if ((type == QLatin1String("index") || type == QLatin1String("trigger")) && !row.value(2).isNull())
            facts.statements[name] = row.value(2).toText();
        // Shadow and sqlite_ tables still count as entities, but their columns are not described.
        // Virtual tables are.
        if (type == QLatin1String("table") && !isFullTextShadow(name) && !name.startsWith(QLatin1String("sqlite_")))
            tables << name;
    }
    facts.entities.sort();
    for (const auto& table : tables) {
        for (const auto c : file.select(
                 QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {table})) {
            // Keyed by column name, so the position of a column does not count: ADD COLUMN puts it
            // last, while a new file may have it elsewhere. The pk part is the place in the
            // primary key from 1, or 0 outside it; tag_id in notebook_tags has 2.
            facts.columns[table][c.value(0).toText()] =
                QStringLiteral("%1/%2/%3/%4")
                    .arg(c.value(1).toText(), c.value(2).toText(), c.value(3).debugText(), c.value(4).toText());
        }
        QStringList keys;
        for (const auto k : file.select(QStringLiteral("SELECT \"from\", \"table\", \"to\", on_delete FROM "
                                                       "pragma_foreign_key_list(?)"),
                                        {table})) {
            keys << QStringLiteral("%1>%2.%3 %4")
                        .arg(k.value(0).toText(), k.value(1).toText(), k.value(2).toText(), k.value(3).toText());
        }
        // Sorted because the order SQLite lists keys in follows the way the table was declared,
        // which is no difference in meaning. The folder key of notebooks reads
        // "folder_id>folders.id SET NULL".
        keys.sort();
        facts.foreignKeys[table] = keys;
    }
    return facts;
}

RowDump dumpRows(RawFile& file)
{
    RowDump dump;
    // Virtual tables and their shadows are left out: they hold index data, which may be laid out
    // differently for the same content.
    const SqlRows tables = file.select(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND sql NOT LIKE 'CREATE VIRTUAL%'"));
    for (const auto table : tables) {
        const QString name = table.value(0).toText();
        if (isFullTextShadow(name))
            continue;
        // Creates the entry before any row is read, so an empty table appears with no rows and
        // stays distinct from a missing one.
        auto& rows = dump[name];
        // Needs a table with a rowid; a WITHOUT ROWID table would make this query fail.
        const SqlRows values = file.select(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        for (const auto row : values) {
            // Since rows are maps by column name, a row that gained a column in an upgrade is
            // unequal to its earlier dump until that column is added with the value from
            // defaultOfAddedColumn.
            QMap<QString, SqlValue> byName;
            for (int c = 0; c < values.columnCount(); ++c)
                byName[values.columns().at(c)] = row.value(c);
            rows.push_back(byName);
        }
    }
    return dump;
}

// A page such as p1 from a version 2 file must come out as 595.0 by 842.0, while p3, inserted at
// version 3 with its own size, keeps 420.0 by 595.0. A step that adds a column to an existing
// table needs an entry here.
SqlValue defaultOfAddedColumn(const QString& table, const QString& column)
{
    static const QMap<QString, SqlValue> defaults = {{"strokes.pen_type", "fountain"},
                                                     {"strokes.line_style", "solid"},
                                                     {"pages.width", 595.0},
                                                     {"pages.height", 842.0},
                                                     {"folders.color_argb", nullptr},
                                                     {"notebooks.cover", nullptr},
                                                     {"notebooks.cover_asset_id", nullptr},
                                                     {"planner_events.skipped_days", nullptr},
                                                     {"recording_segments.transcribed", 0},
                                                     {"shared_comments.seen", 1}};
    const QString key = table + QLatin1Char('.') + column;
    // Checked apart from the lookup because several columns rightly default to null, which a
    // missing entry could be mistaken for. The failure does not stop the test; a default SqlValue
    // is still returned.
    if (!defaults.contains(key))
        ADD_FAILURE() << "no step adds " << key.toStdString();
    return defaults.value(key);
}

DatabaseLocations migrationLocationsIn(const QString& folder)
{
    // Static so that it lasts until the process ends; a directory owned by one test would be
    // deleted while later tests still rely on it. The folder is captured by value because the
    // lambda outlives this call.
    static QTemporaryDir temporary;
    return DatabaseLocations{[] { return temporary.path(); }, [folder] { return folder; }};
}

// Each call makes a separate connection. A failed upgrade shows up at the first awaited statement,
// so callers run one even when they need no result.
std::shared_ptr<AppDatabase> MigrationTest::openDatabase(const QString& in)
{
    return std::make_shared<AppDatabase>(openDatabaseConnection(migrationLocationsIn(in)));
}

std::optional<SqlException> MigrationTest::openOnce()
{
    auto db = openDatabase();
    std::optional<SqlException> failure;
    try {
        await(db->customSelect(QStringLiteral("SELECT 1")));
    } catch (const SqlException& e) {
        failure = e;
    }
    // Runs after a failure too, so the connection is closed before the test reads the bytes or
    // removes the file. An error from closing itself is thrown to the test, not returned as the
    // opening's failure.
    await(db->close());
    return failure;
}

// Works in its own folder, so the file under test is not touched and may stay open meanwhile. The
// directory is declared first and thus destroyed last, after the connection in it has gone.
SchemaFacts MigrationTest::newFileFacts()
{
    QTemporaryDir other;
    auto db = openDatabase(other.path());
    await(db->customSelect(QStringLiteral("SELECT 1")));
    await(db->close());
    RawFile file(other.path() + QStringLiteral("/varnelode.sqlite"));
    return schemaFactsOf(file);
}

// Reads the main file alone, so connections should be closed first. A file that can't be opened
// gives an empty array, just like an empty file.
QByteArray MigrationTest::fileBytes() const
{
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace brivane::testing
