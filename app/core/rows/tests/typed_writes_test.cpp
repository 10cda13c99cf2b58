// Typed writes against a real database: every table's row reads back equal after it was
// written, companions write exactly their present slots (a present null clears), and a failing
// integrity check refuses the write before any SQL runs.

#include "app/core/rows/rows.h"
#include "app/core/rows/typed_writes.h"
#include "app/core/tests/database_fixture.h"

#include <map>

namespace brivane {
namespace {

using testing::await;

// Carries the row types as template arguments only, so an empty AllRows{} is enough for forEachRow
// to deduce them. The order of AllRows must match appTables(), because the first test compares the
// two position by position.
template <class... Rows>
struct RowList {
};

using AllRows =
    RowList<FolderRow, SubjectRow, PlannerSyncData, PlannerOutboxRow, PlannerEventRow, PlannerTaskRow, FocusSessionRow,
            AssetRow, NotebookRow, PageRow, TagRow, NotebookTagRow, StrokeRow, RecordingRow, RecordingSegmentRow,
            RecordingMarkRow, TranscriptSegmentRow, StrokeAudioRow, StudyDocRow, PageTextRow, PdfPageTextRow,
            InkPageTextRow, NotebookVersionRow, NotebookVersionAssetRow, SharedLinkRow, SharedOutboxRow,
            SharedCommentRow, SharedBlockedRow, SharedAssetRow, SharedSyncFlagRow, PageImageRow, TranscriptFt,
            PageTextFt, PdfTextFt, InkTextFt, InkChange>;

// Calls the lambda once per row type, in list order, because a comma fold runs from left to right.
// The type cannot be deduced from an argument, so it is passed explicitly to operator(). A
// `return` or a failed ASSERT inside the lambda ends only that type's turn.
template <class... Rows, class F>
void forEachRow(RowList<Rows...>, F&& f)
{
    (f.template operator()<Rows>(), ...);
}

// The parent row every foreign key of a sample points at (seeded by the fixture).
const std::map<std::string, QString> kParents{{"folders", "f1"},
                                              {"subjects", "s1"},
                                              {"planner_events", "e1"},
                                              {"planner_tasks", "k1"},
                                              {"assets", "a1"},
                                              {"notebooks", "n1"},
                                              {"pages", "p1"},
                                              {"tags", "t1"},
                                              {"strokes", "st1"},
                                              {"recordings", "r1"},
                                              {"notebook_versions", "v1"}};

constexpr qint64 kInstantMs = 1'700'000'123'000; // whole seconds: the database keeps no finer time

// A row of `table` as row JSON: every column set (or, when `sparse`, every optional column
// left out), foreign keys pointing at the seeded parents.
RowJson sampleJson(const TableDef& table, bool sparse)
{
    RowJson json = RowJson::object();
    for (const auto& column : table.columns) {
        const QString field = QString::fromLatin1(column.name);
        std::string key = column.name;
        // Each underscore is dropped and the next letter raised, so page_index becomes pageIndex.
        // Tables whose JSON uses the column names skip this and keep keys such as page_id.
        if (!table.jsonKeysAreColumnNames) {
            QString camel;
            bool upper = false;
            for (QChar c : field) {
                if (c == '_') {
                    upper = true;
                    continue;
                }
                camel += upper ? c.toUpper() : c;
                upper = false;
            }
            key = camel.toStdString();
        }
        // This test comes before the foreign-key one, so a sparse row leaves its optional
        // references null too, while required references still get a parent.
        if (sparse && column.nullable) {
            json[key] = nullptr;
        } else if (column.references.table) {
            // at() throws for a table that is not in the map, so a reference to a new parent table
            // needs an entry in kParents and a matching row in SetUp.
            json[key] = kParents.at(column.references.table).toStdString();
        } else {
            switch (column.kind) {
            case ColumnKind::text:
                // The value names its own table and column, for example "page_texts.body", so text
                // that lands in the wrong column shows up. The full-text checks below rely on
                // these exact strings.
                json[key] = std::string(table.name) + "." + column.name;
                break;
            case ColumnKind::integer:
                json[key] = 7;
                break;
            case ColumnKind::real:
                // 1.5 is exact in binary, so the value read back can be compared with ==.
                json[key] = 1.5;
                break;
            case ColumnKind::boolean:
                json[key] = true;
                break;
            case ColumnKind::dateTime:
                json[key] = kInstantMs;
                break;
            case ColumnKind::bytes:
                json[key] = "AQD/"; // 01 00 ff
                break;
            }
        }
    }
    return json;
}

template <class Row>
Row sample(bool sparse)
{
    // The serializer is named because sampleJson writes bytes as Base64 and instants as
    // milliseconds.
    return Row::fromJson(sampleJson(Row::table(), sparse), rowJsonSerializer());
}

class TypedWritesTest : public testing::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Parents come before the rows that point at them: n1 before p1, and p1 before st1. The
        // short ids cannot clash with those of the samples, which look like "folders.id".
        for (
            const char* sql : {
                "INSERT INTO folders (id, name, created_at) VALUES ('f1', 'F', 0)",
                "INSERT INTO subjects (id, name, color_argb, created_at) VALUES ('s1', 'S', 0, 0)",
                "INSERT INTO planner_events (id, title, kind, start_at, end_at, created_at) VALUES ('e1', 'E', 'exam', 0, 0, 0)",
                "INSERT INTO planner_tasks (id, title, created_at) VALUES ('k1', 'K', 0)",
                "INSERT INTO assets (id, kind, relative_path, byte_size, created_at) VALUES ('a1', 'pdf', 'assets/a1.pdf', 1, 0)",
                "INSERT INTO notebooks (id, title, created_at, updated_at) VALUES ('n1', 'N', 0, 0)",
                "INSERT INTO pages (id, notebook_id, page_index, background) VALUES ('p1', 'n1', 0, 'ruled')",
                "INSERT INTO tags (id, name) VALUES ('t1', 'T')",
                "INSERT INTO strokes (id, page_id, z_index, tool, color_argb, base_width, points) "
                "VALUES ('st1', 'p1', 0, 'pen', 0, 1.0, x'0100000000')",
                "INSERT INTO recordings (id, title, created_at, status) VALUES ('r1', 'R', 0, 'saved')",
                "INSERT INTO notebook_versions (id, notebook_id, created_at, page_count, stroke_count, hash, data) "
                "VALUES ('v1', 'n1', 0, 1, 1, 'h', x'00')",
            })
            exec(QString::fromUtf8(sql));
    }

    template <class Row>
    Row readBack(qint64 rowid)
    {
        // A table name cannot be a bound argument, so it goes into the SQL text, while the rowid
        // is bound. Looking up by rowid works the same for all tables, whatever their keys are.
        const SqlRows rows = query(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(Row::table().name), {rowid});
        EXPECT_EQ(rows.size(), 1) << Row::className;
        return Row::read(rows[0]);
    }
};

TEST_F(TypedWritesTest, EveryTablesRowReadsBackEqual)
{
    int tables = 0;
    forEachRow(AllRows{}, [&]<class Row>() {
        // The counter doubles as the index into appTables(), so a type listed out of order fails
        // here. The failed ASSERT leaves before the increment, and the count at the end then comes
        // out short as well.
        ASSERT_STREQ(Row::className, appTables()[size_t(tables)]->rowClass);
        ++tables;
        if (Row::table().kind == TableKind::fullText)
            return; // filled by the triggers of their content tables, checked below
        const Row full = sample<Row>(false);
        const SqlExecResult written = await(insertRow(*db, full));
        const Row back = readBack<Row>(written.lastInsertRowId);
        EXPECT_TRUE(back == full) << back.toString().toStdString() << "\n" << full.toString().toStdString();
        // Equal rows must hash alike, even when one was built from JSON and the other read from
        // the database.
        EXPECT_EQ(qHash(back), qHash(full)) << Row::className;

        // A row without its optional fields writes no NULL and reads back without them.
        const Row sparse = sample<Row>(true);
        // When the table has no optional column, both samples are equal and there is nothing more
        // to test. Otherwise the first row has to go, because the sparse one carries the same key
        // values. The single entries expected from the full-text tables below also depend on no
        // earlier row being left behind.
        if (!(sparse == full)) {
            exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Row::table().name), {written.lastInsertRowId});
            const SqlExecResult again = await(insertRow(*db, sparse));
            EXPECT_TRUE(readBack<Row>(again.lastInsertRowId) == sparse) << Row::className;
        }
    });
    EXPECT_EQ(tables, 36);

    // The full-text rows read what the triggers indexed.
    EXPECT_EQ(readRows<TranscriptFt>(query("SELECT content FROM transcript_fts")),
              std::vector<TranscriptFt>{{"transcript_segments.content"}});
    EXPECT_EQ(readRows<PageTextFt>(query("SELECT body FROM page_text_fts")),
              std::vector<PageTextFt>{{"page_texts.body"}});
    EXPECT_EQ(readRows<PdfTextFt>(query("SELECT body FROM pdf_text_fts")),
              std::vector<PdfTextFt>{{"pdf_page_texts.body"}});
    EXPECT_EQ(readRows<InkTextFt>(query("SELECT body FROM ink_text_fts")),
              std::vector<InkTextFt>{{"ink_page_texts.body"}});
}

TEST_F(TypedWritesTest, FullCompanionsOverwriteEveryColumnAndPresentNullsClear)
{
    int companions = 0;
    forEachRow(AllRows{}, [&]<class Row>() {
        // Row types without a Companion are dropped at compile time, so the body need not compile
        // for them; the count at the end shows that no companion was skipped unnoticed.
        if constexpr (requires { typename Row::Companion; }) {
            using Companion = typename Row::Companion;
            ++companions;
            const Row full = sample<Row>(false);
            const qint64 rowid = await(insertRow(*db, Companion::fromRow(full))).lastInsertRowId;
            EXPECT_TRUE(readBack<Row>(rowid) == full) << Row::className;

            // Every optional field present and null: each nullable column is cleared.
            const Row sparse = sample<Row>(true);
            // fromRow turns an unset optional field into a present slot holding std::nullopt,
            // which writes NULL over the full row's value. The required values are the same in
            // both samples, so the row keeps its key and the same rowid finds it again.
            const SqlExecResult updated =
                await(updateRows(*db, Companion::fromRow(sparse), QStringLiteral("rowid = ?"), {rowid}));
            EXPECT_EQ(updated.changes, 1) << Row::className;
            EXPECT_TRUE(readBack<Row>(rowid) == sparse) << Row::className;

            // No present slot: no SQL, nothing changed.
            EXPECT_EQ(await(updateRows(*db, Companion{}, QStringLiteral("rowid = ?"), {rowid})).changes, 0);
        }
    });
    EXPECT_EQ(companions, 23);
}

TEST_F(TypedWritesTest, AbsentSlotsAreNotWritten)
{
    await(insertRow(*db,
                    FolderRow{.id = "f2",
                              .name = "Old",
                              .parentId = "f1",
                              .createdAt = QDateTime::fromSecsSinceEpoch(50),
                              .colorArgb = 9}));
    // Only the name slot is present, so the parent and colour set above must survive the update.
    await(updateRows(*db, FoldersCompanion{.name = QStringLiteral("New")}, QStringLiteral("id = ?"), {"f2"}));
    const FolderRow renamed = readBack<FolderRow>(scalar("SELECT rowid FROM folders WHERE id = 'f2'").toInteger());
    EXPECT_EQ(renamed.name, "New");
    EXPECT_EQ(renamed.parentId, "f1");
    EXPECT_EQ(renamed.colorArgb, 9);

    // Naming the slot with std::nullopt is what clears the column; leaving parentId out, as in the
    // update before, keeps it.
    await(updateRows(*db, FoldersCompanion{.parentId = std::nullopt}, QStringLiteral("id = ?"), {"f2"}));
    EXPECT_TRUE(scalar("SELECT parent_id FROM folders WHERE id = 'f2'").isNull());

    // Column defaults fill what an insert leaves out.
    await(insertRow(*db, StrokesCompanion::insert("s2", "p1", 1, "pen", 0, 1.0, QByteArray("\x01", 1))));
    // insert() takes only the required values, so both texts come from the defaults in the table
    // definition.
    EXPECT_EQ(query("SELECT pen_type, line_style FROM strokes WHERE id = 's2'"),
              SqlRows({"pen_type", "line_style"}, {"fountain", "solid"}));
    await(insertRow(*db, PagesCompanion::insert("p2", "n1", 1, "grid")));
    // An empty SqlValue() stands for NULL: the asset column has no default to fill in, unlike
    // width and height.
    EXPECT_EQ(query("SELECT width, height, background_asset_id FROM pages WHERE id = 'p2'"),
              SqlRows({"width", "height", "background_asset_id"}, {595.0, 842.0, SqlValue()}));
    // insert() is given no seq; the database assigns it, and lastInsertRowId is the way to find
    // the row again.
    const SqlExecResult queued = await(insertRow(*db, SharedOutboxCompanion::insert("n1", "stroke", "s2", "upsert")));
    EXPECT_TRUE(scalar("SELECT page_id FROM shared_outbox WHERE seq = ?", {queued.lastInsertRowId}).isNull());
    // A mark made by the insert constructor has no label.
    await(insertRow(*db, RecordingMarksCompanion::insert("m1", "r1", 1500)));
    EXPECT_TRUE(scalar("SELECT label FROM recording_marks WHERE id = 'm1'").isNull());
}

TEST_F(TypedWritesTest, SavingAFocusSessionTwiceKeepsTheLastValues)
{
    FocusSessionRow session{.id = "fs",
                            .kind = "pomodoro",
                            .subjectId = "s1",
                            .taskId = "k1",
                            .startedAt = QDateTime::fromSecsSinceEpoch(1000),
                            .plannedSeconds = 1500,
                            .actualSeconds = 1200};
    // The companion matters here, because it writes NULL for an unset optional field, while the
    // row itself would leave that column out. With the row, the second save would carry nothing to
    // replace the old subject.
    await(insertRow(*db, focusSessionRowToCompanion(session), InsertMode::upsert));
    session.subjectId.reset();
    session.actualSeconds = 1500;
    // The id is still "fs", so this write meets the row saved before and updates it instead of
    // adding a second one.
    await(insertRow(*db, focusSessionRowToCompanion(session), InsertMode::upsert));
    EXPECT_EQ(count("focus_sessions"), 1);
    EXPECT_EQ(query("SELECT subject_id, task_id, actual_seconds FROM focus_sessions"),
              SqlRows({"subject_id", "task_id", "actual_seconds"}, {SqlValue(), "k1", 1500}));
}

TEST_F(TypedWritesTest, ADateTimeKeepsOnlyWholeSeconds)
{
    // 5999 ms is stored as 5 s: the fraction is cut, not rounded up to 6. A row with a finer
    // instant therefore never equals its stored copy, which is why the samples use whole seconds.
    const FolderRow fine{.id = "f3", .name = "n", .createdAt = QDateTime::fromMSecsSinceEpoch(5999)};
    const qint64 rowid = await(insertRow(*db, fine)).lastInsertRowId;
    const FolderRow back = readBack<FolderRow>(rowid);
    EXPECT_EQ(back.createdAt, QDateTime::fromSecsSinceEpoch(5));
    EXPECT_FALSE(back == fine);
}

TEST_F(TypedWritesTest, AFailingCheckRefusesTheWriteBeforeAnySql)
{
    // Declared before the subscription, so the list the listener writes to is destroyed after it.
    std::vector<TableUpdates> updates;
    auto subscription = db->tableUpdates().listen([&](const TableUpdates& u) { updates.push_back(u); });

    // Only the title is given, so id, kind, startAt, endAt and createdAt are all missing.
    const PlannerEventsCompanion event{.title = QStringLiteral("Exam")};
    try {
        await(insertRow(*db, event));
        FAIL() << "the insert ran";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.kind(), SqlFailure::invalidData);
        EXPECT_TRUE(e.message().contains(event.toString()));
        // The message quotes the event's own text, so only the part from the last closing bracket
        // on is searched. That keeps field names inside the quoted text from being taken for the
        // reported ones, whose order is checked next.
        const QString fields = e.message().mid(e.message().lastIndexOf(')'));
        EXPECT_LT(fields.indexOf("id:"), fields.indexOf("kind:"));
        EXPECT_LT(fields.indexOf("kind:"), fields.indexOf("startAt:"));
        EXPECT_LT(fields.indexOf("startAt:"), fields.indexOf("endAt:"));
        EXPECT_LT(fields.indexOf("endAt:"), fields.indexOf("createdAt:"));
    }

    // In a batch the refusal comes while it is built: nothing of the batch runs.
    EXPECT_THROW(await(db->batch([&](SqlBatch& batch) {
                     // This entry is valid and is added first. The next one throws inside the
                     // callback, so t2 must not reach the table either.
                     batchInsert(batch, TagRow{.id = "t2", .name = "Fine"});
                     batchInsert(batch, TagsCompanion{.name = QStringLiteral("No id")});
                 })),
                 SqlException);
    // Lets pending events run first, so a late notification would still be recorded before the
    // list is checked for being empty.
    testing::drainEvents();
    // The one event and the one tag are those seeded by SetUp, before the listener was attached.
    EXPECT_EQ(count("planner_events"), 1);
    EXPECT_EQ(count("tags"), 1);
    EXPECT_TRUE(updates.empty());

    // An update never asks for required values.
    EXPECT_EQ(await(updateRows(*db, PlannerEventsCompanion{.title = QStringLiteral("Final")}, QStringLiteral("id = ?"),
                               {"e1"}))
                  .changes,
              1);
}

} // namespace
} // namespace brivane
