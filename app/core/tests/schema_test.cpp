// A new data folder gets the whole schema: the 84 entities in creation order with their exact
// statements, user version 18, the flag rows, and the set-up pragmas on every connection.

#include "app/core/tests/database_fixture.h"

#include "app/core/schema.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace brivane::testing {
namespace {

using SchemaTest = DatabaseTest;

// Shadow tables of the full-text tables and SQLite's own objects are not ours.
bool isInternal(const QString& name)
{
    // The suffixes are spelled out because the triggers share the prefix: pdf_text_fts_data is a
    // shadow table and is skipped, while pdf_text_fts_insert is a trigger of the schema and must
    // stay. The expression is static, so it is compiled once.
    static const QRegularExpression shadow(
        QStringLiteral("^(transcript_fts|page_text_fts|pdf_text_fts|ink_text_fts)_(data|idx|docsize|config|content)$"));
    // The prefix covers the automatic indexes behind PRIMARY KEY and UNIQUE, and sqlite_sequence,
    // which SQLite adds for the AUTOINCREMENT column of shared_outbox.
    return name.startsWith(QStringLiteral("sqlite_")) || shadow.match(name).hasMatch();
}

// The order is part of the expectation: SQLite refuses an index or trigger on a table that does
// not exist yet, so each follows its table. A new entity goes in at the place where the create
// step makes it, and the counts 84, 48, 40, 36 and 8 and the index 81 in these tests may have to
// follow.
const QStringList kEntityOrder = {"folders",
                                  "subjects",
                                  "planner_sync",
                                  "planner_outbox",
                                  "planner_subjects_insert",
                                  "planner_subjects_update",
                                  "planner_subjects_delete",
                                  "planner_events",
                                  "planner_events_insert",
                                  "planner_events_update",
                                  "planner_events_delete",
                                  "planner_tasks",
                                  "planner_tasks_insert",
                                  "planner_tasks_update",
                                  "planner_tasks_delete",
                                  "focus_sessions",
                                  "planner_focus_insert",
                                  "planner_focus_update",
                                  "planner_focus_delete",
                                  "assets",
                                  "notebooks",
                                  "pages",
                                  "tags",
                                  "notebook_tags",
                                  "strokes",
                                  "recordings",
                                  "recording_segments",
                                  "recording_marks",
                                  "transcript_segments",
                                  "stroke_audio",
                                  "study_docs",
                                  "page_texts",
                                  "pdf_page_texts",
                                  "ink_page_texts",
                                  "notebook_versions",
                                  "notebook_version_assets",
                                  "shared_links",
                                  "shared_outbox",
                                  "shared_comments",
                                  "shared_blocked",
                                  "shared_assets",
                                  "shared_sync_flag",
                                  "page_images",
                                  "pages_by_notebook",
                                  "strokes_by_page",
                                  "page_texts_by_page",
                                  "planner_events_by_start",
                                  "stroke_audio_by_recording",
                                  "notebook_versions_by_notebook",
                                  "shared_outbox_by_notebook",
                                  "shared_comments_by_page",
                                  "shared_pages_insert",
                                  "shared_pages_update",
                                  "shared_pages_delete",
                                  "shared_strokes_insert",
                                  "shared_strokes_update",
                                  "shared_strokes_delete",
                                  "shared_texts_insert",
                                  "shared_texts_update",
                                  "shared_texts_delete",
                                  "shared_notebook_title",
                                  "shared_images_insert",
                                  "shared_images_update",
                                  "shared_images_delete",
                                  "transcript_fts",
                                  "transcript_fts_insert",
                                  "transcript_fts_delete",
                                  "transcript_fts_update",
                                  "page_text_fts",
                                  "page_text_fts_insert",
                                  "page_text_fts_delete",
                                  "page_text_fts_update",
                                  "pdf_text_fts",
                                  "pdf_text_fts_insert",
                                  "pdf_text_fts_delete",
                                  "pdf_text_fts_update",
                                  "ink_text_fts",
                                  "ink_text_fts_insert",
                                  "ink_text_fts_delete",
                                  "ink_text_fts_update",
                                  "ink_changes",
                                  "ink_changes_insert",
                                  "ink_changes_update",
                                  "ink_changes_delete"};

// The expected statements, rebuilt from the patterns of their families rather than copied, so a
// slip in a single stored text shows up.
QMap<QString, QString> expectedStatements()
{
    // Keyed by entity name and limited to indexes and triggers: 8 indexes, 12 planner, 13 sharing,
    // 12 full-text and 3 ink triggers make the 48 entries that the test below asks for.
    QMap<QString, QString> sql;
    const QStringList indexes = {"pages_by_notebook ON pages (notebook_id, page_index)",
                                 "strokes_by_page ON strokes (page_id, z_index)",
                                 "page_texts_by_page ON page_texts (page_id)",
                                 "planner_events_by_start ON planner_events (start_at)",
                                 "stroke_audio_by_recording ON stroke_audio (recording_id)",
                                 "notebook_versions_by_notebook ON notebook_versions (notebook_id)",
                                 "shared_outbox_by_notebook ON shared_outbox (notebook_id)",
                                 "shared_comments_by_page ON shared_comments (notebook_id, page_id)"};
    // The key is the text up to the first space, so "strokes_by_page ON strokes (page_id,
    // z_index)" is stored under strokes_by_page and the name is not written twice.
    for (const auto& index : indexes)
        sql[index.section(' ', 0, 0)] = "CREATE INDEX " + index;

    // Three names are needed because they do not follow from each other: planner_events_insert
    // sits on planner_events and logs 'event', while planner_focus_insert sits on focus_sessions
    // and logs 'focus'.
    struct Planner {
        const char* name;
        const char* table;
        const char* entity;
    };
    for (const Planner& p : {Planner{"subjects", "subjects", "subject"}, Planner{"events", "planner_events", "event"},
                             Planner{"tasks", "planner_tasks", "task"}, Planner{"focus", "focus_sessions", "focus"}}) {
        for (const char* op : {"insert", "update", "delete"}) {
            const QString name = QStringLiteral("planner_%1_%2").arg(p.name, op);
            // After a delete there is no new row, so the id must come from old. Insert and update
            // are both logged as 'upsert', and the outbox does not tell them apart.
            const bool del = QString(op) == "delete";
            // A row is logged only while enabled is 1 and applying is 0, so changes written with
            // applying set do not go back into the outbox. The arg call with several values fills
            // the placeholders in one pass, so a value is never searched for placeholders itself.
            sql[name] =
                QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN EXISTS (SELECT 1 FROM planner_sync WHERE id = 1 "
                               "AND enabled = 1 AND applying = 0) BEGIN INSERT INTO planner_outbox (entity, entity_id, "
                               "op) VALUES ('%4', %5.id, '%6');END")
                    .arg(name, QString(op).toUpper(), p.table, p.entity, del ? "old" : "new",
                         del ? "delete" : "upsert");
        }
    }
    // Without a row with id 1 the subselect is NULL, and NULL = 0 is not true, so the sharing
    // triggers would stay silent. They depend on the flag row that the set-up test checks.
    const QString flag = "WHEN (SELECT applying FROM shared_sync_flag WHERE id = 1) = 0";
    const QString outbox = "INSERT INTO shared_outbox (notebook_id, entity, entity_id, page_id, op)";
    for (const char* op : {"insert", "update", "delete"}) {
        const QString row = QString(op) == "delete" ? "old" : "new";
        const QString what = QString(op) == "delete" ? "delete" : "upsert";
        // A page knows its notebook, so the values come straight from the row and EXISTS limits
        // them to notebooks with a link. The page's id is used twice, as the entity and as the
        // page it belongs to.
        sql[QStringLiteral("shared_pages_%1").arg(op)] =
            QStringLiteral(
                "CREATE TRIGGER shared_pages_%1 AFTER %2 ON pages %3 AND EXISTS (SELECT 1 FROM shared_links WHERE "
                "notebook_id = %4.notebook_id) BEGIN %5 VALUES (%4.notebook_id, 'page', %4.id, %4.id, '%6');END")
                .arg(op, QString(op).toUpper(), flag, row, outbox, what);
        // Strokes, texts and images carry just a page_id, so their triggers share one pattern that
        // finds the notebook through pages. The names differ again: shared_texts_insert sits on
        // page_texts and logs 'text'.
        struct Element {
            const char* name;
            const char* table;
            const char* entity;
        };
        for (const Element& e : {Element{"strokes", "strokes", "stroke"}, Element{"texts", "page_texts", "text"},
                                 Element{"images", "page_images", "image"}}) {
            // The join with shared_links takes the place of EXISTS: for a notebook without a link
            // the SELECT gives no row and nothing is logged. The same happens if the page itself
            // is already gone. For texts and delete, %8 becomes old and %9 becomes delete.
            sql[QStringLiteral("shared_%1_%2").arg(e.name, op)] =
                QStringLiteral(
                    "CREATE TRIGGER shared_%1_%2 AFTER %3 ON %4 %5 BEGIN %6 SELECT p.notebook_id, '%7', %8.id, "
                    "%8.page_id, '%9' FROM pages AS p JOIN shared_links AS s ON s.notebook_id = p.notebook_id "
                    "WHERE p.id = %8.page_id;END")
                    .arg(e.name, op, QString(op).toUpper(), e.table, flag, outbox, e.entity, row, what);
        }
    }
    // OF title keeps other updates of a notebook out of the log. The page column is NULL because a
    // title belongs to no single page.
    sql["shared_notebook_title"] =
        QStringLiteral(
            "CREATE TRIGGER shared_notebook_title AFTER UPDATE OF title ON notebooks %1 AND EXISTS (SELECT 1 FROM shared_links "
            "WHERE notebook_id = new.id) BEGIN %2 VALUES (new.id, 'notebook', new.id, NULL, 'upsert');END")
            .arg(flag, outbox);

    // The indexed column must have the same name in the full-text table and in its source, which
    // is why one field serves both: content for transcripts, body for the other three.
    struct Fts {
        const char* fts;
        const char* source;
        const char* column;
    };
    for (const Fts& f :
         {Fts{"transcript_fts", "transcript_segments", "content"}, Fts{"page_text_fts", "page_texts", "body"},
          Fts{"pdf_text_fts", "pdf_page_texts", "body"}, Fts{"ink_text_fts", "ink_page_texts", "body"}}) {
        // The rowid ties the index entry to its source row. A full-text table with external
        // content reads the text back through that number, so both sides must use the same one.
        const QString insert =
            QStringLiteral("INSERT INTO %1 (\"rowid\", %2) VALUES (new.\"rowid\", new.%2);").arg(f.fts, f.column);
        // In FTS5 an insert into the column named after the table itself is a command. 'delete'
        // needs the old text, because the index cannot work out from a changed or missing source
        // row which words to take away.
        const QString remove =
            QStringLiteral("INSERT INTO %1 (%1, \"rowid\", %2) VALUES ('delete', old.\"rowid\", old.%2);")
                .arg(f.fts, f.column);
        const QString head = QStringLiteral("CREATE TRIGGER %1_%2 AFTER %3 ON %4 BEGIN ");
        sql[QString(f.fts) + "_insert"] = head.arg(f.fts, "insert", "INSERT", f.source) + insert + "END";
        sql[QString(f.fts) + "_delete"] = head.arg(f.fts, "delete", "DELETE", f.source) + remove + "END";
        // The old words go before the new ones come in, as both entries have the same rowid. In
        // the other order the index would hold two texts for one row in between.
        sql[QString(f.fts) + "_update"] = head.arg(f.fts, "update", "UPDATE", f.source) + remove + insert + "END";
    }
    // The page_id is the primary key of ink_changes, so the first change of a page inserts version
    // 1 and each later one takes the conflict branch: three changes leave version 3.
    const QString upsert = "INSERT INTO ink_changes (page_id, version) VALUES (%1.page_id, 1) ON CONFLICT (page_id) DO "
                           "UPDATE SET version = version + 1;END";
    sql["ink_changes_insert"] =
        "CREATE TRIGGER ink_changes_insert AFTER INSERT ON strokes WHEN new.tool = 'pen' BEGIN " + upsert.arg("new");
    // Either side being a pen stroke is enough, so a stroke that turns into a pen stroke or stops
    // being one also counts as a change of the page's ink.
    sql["ink_changes_update"] = "CREATE TRIGGER ink_changes_update AFTER UPDATE ON strokes WHEN old.tool = 'pen' OR "
                                "new.tool = 'pen' BEGIN " +
        upsert.arg("new");
    // Only old exists after a delete, for the condition as well as for the page. The insert
    // trigger above is the mirror image with new.
    sql["ink_changes_delete"] =
        "CREATE TRIGGER ink_changes_delete AFTER DELETE ON strokes WHEN old.tool = 'pen' BEGIN " + upsert.arg("old");
    return sql;
}

TEST_F(SchemaTest, NewFileHoldsExactlyTheEntitiesInCreationOrder)
{
    EXPECT_EQ(scalar("PRAGMA user_version").toInteger(), 18);
    // SQLite adds a row to sqlite_master for each object it creates, so in a file that was just
    // made the order of the rowids is the order of creation.
    const SqlRows rows = query("SELECT name, type FROM sqlite_master ORDER BY rowid");
    QStringList names;
    for (const auto row : rows) {
        if (!isInternal(row.value(0).text()))
            names << row.value(0).text();
    }
    EXPECT_EQ(names, kEntityOrder);
    // The sum of the parts: 36 tables, four of them full-text, with 40 triggers and 8 indexes. The
    // two counts below check the parts by type.
    EXPECT_EQ(names.size(), 84);
    EXPECT_EQ(count("sqlite_master", "type = 'trigger'"), 40);
    // The pattern leaves out the automatic indexes that SQLite makes for keys and UNIQUE columns,
    // such as the one on the name in tags.
    EXPECT_EQ(count("sqlite_master", "type = 'index' AND name NOT LIKE 'sqlite_%'"), 8);
    EXPECT_TRUE(QFileInfo::exists(databasePath()));
}

TEST_F(SchemaTest, IndexAndTriggerStatementsAreStoredExactly)
{
    const auto expected = expectedStatements();
    ASSERT_EQ(expected.size(), 48);
    // Automatic indexes have no statement of their own and show NULL in the sql column, so this
    // condition drops them.
    const SqlRows rows =
        query("SELECT name, sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL");
    ASSERT_EQ(rows.size(), 48);
    // A name that is not expected gives an empty string from value(), so a stray object fails as a
    // mismatch. Names are unique in the schema, so with 48 on both sides a missing one fails too.
    for (const auto row : rows)
        EXPECT_EQ(row.value(1).text(), expected.value(row.value(0).text())) << row.value(0).text().toStdString();
    // The entity list hands the same texts to the create step.
    for (const auto& entity : appSchemaEntities()) {
        // Entities without a stored text are passed over. One of another kind that did carry a
        // text would fail here, since the expected map holds just indexes and triggers.
        if (entity.sql) {
            EXPECT_EQ(QString::fromUtf8(entity.sql), expected.value(entity.name)) << entity.name;
        }
    }
}

TEST_F(SchemaTest, TablesAreWrittenInTheCurrentForm)
{
    // SQLite keeps the text of a CREATE statement as it was written, so these comparisons cover
    // quoting, spacing and the order of columns and not just the meaning.
    const auto sqlOf = [this](const char* name) {
        return scalar("SELECT sql FROM sqlite_master WHERE name = ?", {name}).text();
    };
    // The table refers to itself, so deleting a folder also deletes the folders inside it, down to
    // the last level. A NULL parent stands outside any folder.
    EXPECT_EQ(
        sqlOf("folders"),
        R"(CREATE TABLE "folders" ("id" TEXT NOT NULL, "name" TEXT NOT NULL, "parent_id" TEXT NULL REFERENCES folders (id) ON DELETE CASCADE, "created_at" INTEGER NOT NULL, "color_argb" INTEGER NULL, PRIMARY KEY ("id")))");
    // SQLite has no boolean type, so bold is an integer that the CHECK holds to 0 or 1.
    EXPECT_EQ(
        sqlOf("page_texts"),
        R"(CREATE TABLE "page_texts" ("id" TEXT NOT NULL, "page_id" TEXT NOT NULL REFERENCES pages (id) ON DELETE CASCADE, "x" REAL NOT NULL, "y" REAL NOT NULL, "width" REAL NOT NULL, "body" TEXT NOT NULL, "font" TEXT NOT NULL, "font_size" REAL NOT NULL, "color_argb" INTEGER NOT NULL, "bold" INTEGER NOT NULL DEFAULT 0 CHECK ("bold" IN (0, 1)), PRIMARY KEY ("id")))");
    // The key spans both columns, so a notebook can have many tags but each of them once. Deleting
    // either side removes the link.
    EXPECT_EQ(
        sqlOf("notebook_tags"),
        R"(CREATE TABLE "notebook_tags" ("notebook_id" TEXT NOT NULL REFERENCES notebooks (id) ON DELETE CASCADE, "tag_id" TEXT NOT NULL REFERENCES tags (id) ON DELETE CASCADE, PRIMARY KEY ("notebook_id", "tag_id")))");
    // AUTOINCREMENT keeps SQLite from giving out a number again after its row was deleted, so seq
    // goes on rising even when the log has been emptied. It requires the key to be declared on the
    // column itself.
    EXPECT_EQ(
        sqlOf("shared_outbox"),
        R"(CREATE TABLE "shared_outbox" ("seq" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "notebook_id" TEXT NOT NULL, "entity" TEXT NOT NULL, "entity_id" TEXT NOT NULL, "page_id" TEXT NULL, "op" TEXT NOT NULL))");
    // There is no reference to pages here. Deleting a page deletes its strokes, whose trigger then
    // writes the counter for a page that is gone, and a foreign key would reject that row.
    EXPECT_EQ(sqlOf("ink_changes"),
              R"(CREATE TABLE "ink_changes" ("page_id" TEXT NOT NULL PRIMARY KEY, "version" INTEGER NOT NULL))");
    // With content= the table stores the index but no copy of the text, so it stays right only
    // through the three triggers on pdf_page_texts. The tokenizer option lets a search for "e"
    // also find "é".
    EXPECT_EQ(
        sqlOf("pdf_text_fts"),
        R"(CREATE VIRTUAL TABLE "pdf_text_fts" USING fts5(body, content='pdf_page_texts', content_rowid='rowid', tokenize='unicode61 remove_diacritics 2'))");
    EXPECT_EQ(sqlOf("tags"),
              R"(CREATE TABLE "tags" ("id" TEXT NOT NULL, "name" TEXT NOT NULL UNIQUE, PRIMARY KEY ("id")))");
}

TEST_F(SchemaTest, DescriptionCountsMatchTheSchema)
{
    EXPECT_EQ(appTables().size(), 36u);
    int companions = 0;
    int aliasable = 0;
    for (const auto* table : appTables()) {
        // A bool added to an int counts as 0 or 1, so both sums are the number of tables for which
        // the condition holds.
        companions += table->companion != nullptr;
        aliasable += table->aliasable;
    }
    EXPECT_EQ(companions, 23);
    EXPECT_EQ(aliasable, 28);
    const auto list = db->listSchemaEntities();
    ASSERT_EQ(list.size(), 84u);
    // The elements are pointers, so equal lists mean identical objects and not just equal content.
    // Code may keep such a pointer across calls.
    EXPECT_EQ(list, db->listSchemaEntities()); // the same objects on every call
    // Counted from 0, the last four places are ink_changes at 80 and its triggers at 81, 82 and
    // 83, so this ties the lookup by name to the creation order.
    EXPECT_EQ(&db->entity("ink_changes_insert"), list[81]);
    EXPECT_THROW(appTable("no_such_table"), std::out_of_range);
}

// The pragmas of the set-up as one connection sees them.
QString connectionState(SqlConnection& connection)
{
    std::function<QString(SqlWorkerContext&)> job = [](SqlWorkerContext& context) {
        const auto one = [&](const char* pragma) { return context.select(pragma, {}).at(0, 0).toText(); };
        // The values are joined to one string, so "1/1/5000" means foreign keys on, recursive
        // triggers on and a busy timeout of 5000 ms. In SQLite, rows removed by REPLACE fire
        // delete triggers only with recursive triggers on, and the outbox and full-text triggers
        // rely on being fired.
        return one("PRAGMA foreign_keys") + "/" + one("PRAGMA recursive_triggers") + "/" + one("PRAGMA busy_timeout");
    };
    return await(connection.call<QString>(std::move(job)));
}

TEST_F(SchemaTest, EveryConnectionRunsTheSetUpAndClearsTheApplyingFlags)
{
    // The first statement opens the file. After it, the job sent straight to the connection meets
    // one that has been set up.
    query("SELECT 1");
    EXPECT_EQ(connectionState(*db->connection()), "1/1/5000");
    EXPECT_EQ(query("SELECT id, applying FROM shared_sync_flag"), SqlRows({"id", "applying"}, {1, 0}));
    EXPECT_EQ(query("SELECT id, enabled, applying, rev FROM planner_sync"),
              SqlRows({"id", "enabled", "applying", "rev"}, {1, 0, 0, 0}));

    // An interrupted sync left both flags at 1; the next connection clears them and keeps the rest.
    exec("UPDATE planner_sync SET enabled = 1, applying = 1, rev = 42");
    exec("UPDATE shared_sync_flag SET applying = 1");
    await(db->close());
    db = openDatabase();
    query("SELECT 1");
    EXPECT_EQ(connectionState(*db->connection()), "1/1/5000");
    // Only applying falls back to 0. The enabled 1 and the rev 42 are the user's state and must
    // survive each opening.
    EXPECT_EQ(query("SELECT enabled, applying, rev FROM planner_sync"),
              SqlRows({"enabled", "applying", "rev"}, {1, 0, 42}));
    EXPECT_EQ(scalar("SELECT applying FROM shared_sync_flag").toInteger(), 0);

    // A version-18 file without a planner_sync row gets (1, 0, 0, 0) again.
    exec("DELETE FROM planner_sync");
    await(db->close());
    db = openDatabase();
    EXPECT_EQ(query("SELECT id, enabled, applying, rev FROM planner_sync"),
              SqlRows({"id", "enabled", "applying", "rev"}, {1, 0, 0, 0}));
}

TEST_F(SchemaTest, NewerFileIsRefusedAndLeftUnchanged)
{
    // The statement creates a complete version 18 file, so the version number set below is the
    // only reason to refuse it.
    query("SELECT 1");
    await(db->close());
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &raw), SQLITE_OK);
    // 19 is the smallest version that counts as newer. The flag set to 1 serves as a probe: a
    // set-up that ran in spite of the refusal would clear it, as the test above shows.
    sqlite3_exec(raw, "PRAGMA user_version = 19; UPDATE shared_sync_flag SET applying = 1", nullptr, nullptr, nullptr);
    sqlite3_close(raw);

    db = openDatabase();
    try {
        query("SELECT 1");
        ADD_FAILURE() << "a newer file was opened";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.kind(), SqlFailure::migration);
        // Both numbers are asked for, the file's and the one this program knows, so the message
        // tells which side is too old.
        EXPECT_TRUE(e.message().contains("19") && e.message().contains("18")) << e.message().toStdString();
    }
    await(db->close());
    ASSERT_EQ(sqlite3_open(databasePath().toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, "SELECT applying FROM shared_sync_flag", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 1); // the set-up did not run
    // A statement that is not finalized makes sqlite3_close return SQLITE_BUSY and leave the
    // handle open, so it goes first.
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    db.reset();
}

} // namespace
} // namespace brivane::testing
