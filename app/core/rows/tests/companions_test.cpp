// Companions on their own: value slots, the insert constructor, copyWithChanges, column values,
// text forms, full companions of rows, and the integrity check of every table.

#include "app/core/rows/rows.h"
#include "app/core/schema.h"

#include <gtest/gtest.h>

namespace brivane {
namespace {

// Exercises companions and the integrity check in memory, with no database opened. Partial,
// insert-built and full companions go through toColumnValues, toString and checkRowIntegrity, and
// the results are compared as lists of names. Since those lists keep the order in which columns or
// failures were produced, one comparison settles both which entries appear and in what sequence.
// The last two tests go below the companions and call checkColumnValues and requiredWhenInserting
// with table descriptions from appTable.
QStringList columnNames(const ColumnValues& values)
{
    QStringList names;
    for (const auto& value : values)
        names << QLatin1String(value.column);
    return names;
}

// Collects the field names of the failures in their reported order. A failure with another reason
// is flagged by a non-fatal expectation and its name is still added, so the caller's list
// comparison shows the whole outcome.
QStringList failedFields(const VerificationOutcome& outcome, IntegrityReason reason)
{
    QStringList fields;
    for (const auto& failure : outcome.failures) {
        EXPECT_EQ(failure.reason, reason) << failure.field;
        fields << QLatin1String(failure.field);
    }
    return fields;
}

TEST(ValueSlot, IsAbsentOrPresentWithAValueOrNull)
{
    const Value<QString> absent;
    EXPECT_FALSE(absent.present());
    EXPECT_EQ(absent, Value<QString>::absent());
    // Constructing from nullopt makes a present slot that holds null, which differs from the
    // default-constructed absent slot above. Writes depend on that difference: null is stored,
    // absent leaves the column out.
    const Value<std::optional<QString>> null(std::nullopt);
    EXPECT_TRUE(null.present());
    EXPECT_EQ(null.value(), std::nullopt);
    const Value<std::optional<QString>> text(QStringLiteral("x"));
    EXPECT_TRUE(text.present());
    EXPECT_EQ(text.value(), "x");
    EXPECT_NE(null, text);
}

TEST(CompanionColumnValues, WritePresentSlotsOnlyAndPresentNullsAsNull)
{
    // Slots that the initializer does not name stay absent. Assigning nullopt to parentId makes it
    // a present null, so parent_id is still listed among the written columns.
    const FoldersCompanion edit{.name = QStringLiteral("Maths"), .parentId = std::nullopt};
    const ColumnValues values = edit.toColumnValues();
    EXPECT_EQ(columnNames(values), QStringList({"name", "parent_id"}));
    EXPECT_TRUE(values[1].value.isNull());

    const auto mark = RecordingMarksCompanion::insert("m1", "r1", 1500);
    EXPECT_EQ(columnNames(mark.toColumnValues()), QStringList({"id", "recording_id", "at_ms"}));
    EXPECT_FALSE(mark.label.present());
    EXPECT_FALSE(mark.rowid.present());

    // Unlike the other slots left out above, a rowid that is given does get written, here as the
    // only column.
    const FoldersCompanion withRowId{.rowid = 9};
    EXPECT_EQ(columnNames(withRowId.toColumnValues()), QStringList({"rowid"}));
}

TEST(CompanionCopy, ReplacesTheGivenSlotsAndKeepsTheRest)
{
    const auto tag = NotebookTagsCompanion::insert("n1", "t1");
    EXPECT_EQ(tag.notebookId.value(), "n1");
    EXPECT_EQ(tag.tagId.value(), "t1");

    const FoldersCompanion edit{.name = QStringLiteral("Maths"), .colorArgb = 5};
    // A slot named in the changes replaces the old one even when the new slot is absent, so name
    // is dropped from the copy. A slot that is not named, such as colorArgb, keeps its 5.
    const FoldersCompanion changed = edit.copyWithChanges(
        {.name = Value<QString>::absent(), .parentId = Value<std::optional<QString>>(std::nullopt)});
    EXPECT_FALSE(changed.name.present());
    EXPECT_TRUE(changed.parentId.present());
    EXPECT_EQ(changed.colorArgb.value(), 5);
    EXPECT_EQ(edit.name.value(), "Maths"); // the original is unchanged

    // Columns that an insert may omit go in the trailing braces. Here penType is given and
    // lineStyle is not, so lineStyle stays absent.
    const auto strokes = StrokesCompanion::insert("s", "p", 0, "pen", 1, 2.0, QByteArray("\x01", 1),
                                                  {.penType = Value<QString>(QStringLiteral("marker"))});
    EXPECT_EQ(strokes.penType.value(), "marker");
    EXPECT_FALSE(strokes.lineStyle.present());
}

TEST(CompanionTextForm, PrintsEverySlotWithRowIdLast)
{
    const TagsCompanion tag{.name = QStringLiteral("Maths")};
    EXPECT_EQ(tag.toString(), "TagsCompanion(id: Value.absent(), name: Value(Maths), rowid: Value.absent())");

    const FoldersCompanion folder{.parentId = std::nullopt, .colorArgb = 7};
    EXPECT_EQ(folder.toString(),
              "FoldersCompanion(id: Value.absent(), name: Value.absent(), parentId: Value(null), "
              "createdAt: Value.absent(), colorArgb: Value(7), rowid: Value.absent())");

    // The outbox's key is its row id: no rowid slot, the text ends with op.
    const auto outbox = SharedOutboxCompanion::insert("n1", "stroke", "s1", "upsert");
    // Of the two closing brackets the first ends the op value and the second the companion, so
    // nothing, not even a rowid slot, can follow op.
    EXPECT_TRUE(outbox.toString().endsWith("pageId: Value.absent(), op: Value(upsert))"))
        << outbox.toString().toStdString();
}

TEST(FullCompanion, HoldsEveryColumnWithEmptyOptionalsAsNull)
{
    // subjectId is deliberately not set: as an empty optional it has to become a present null in
    // the companion, or a write would leave an older stored subject in place.
    const FocusSessionRow session{.id = "f1",
                                  .kind = "pomodoro",
                                  .taskId = "k1",
                                  .startedAt = QDateTime::fromSecsSinceEpoch(10),
                                  .plannedSeconds = 1500,
                                  .actualSeconds = 1499};
    const FocusSessionsCompanion full = focusSessionRowToCompanion(session);
    EXPECT_EQ(columnNames(full.toColumnValues()),
              QStringList({"id", "kind", "subject_id", "task_id", "started_at", "planned_seconds", "actual_seconds"}));
    EXPECT_TRUE(full.subjectId.present());
    EXPECT_EQ(full.subjectId.value(), std::nullopt);
    EXPECT_EQ(full.taskId.value(), "k1");
    EXPECT_FALSE(full.rowid.present());

    const PageImageRow image{
        .id = "i", .pageId = "p", .assetId = "a", .x = 1, .y = 2, .width = 3, .height = 4, .zIndex = 5};
    EXPECT_EQ(pageImageRowToCompanion(image).toColumnValues().size(), 8u);
    const PageTextRow text{.id = "t", .pageId = "p", .body = "b", .font = "sans", .bold = true};
    const PageTextsCompanion textCompanion = pageTextRowToCompanion(text);
    // All ten columns count, although the row above names only five fields; the others carry their
    // default values into the companion.
    EXPECT_EQ(textCompanion.toColumnValues().size(), 10u);
    EXPECT_EQ(textCompanion.bold.value(), true);
    EXPECT_FALSE(textCompanion.rowid.present());
}

TEST(IntegrityCheck, ReportsMissingRequiredValuesInColumnOrderOnInsertOnly)
{
    const TagsCompanion tag{.name = QStringLiteral("Maths")};
    // The same companion fails as an insert for its missing id and passes below as an update,
    // where an absent column just stays unchanged.
    EXPECT_EQ(failedFields(tag.checkRowIntegrity(true), IntegrityReason::requiredValueMissing), QStringList({"id"}));
    EXPECT_TRUE(tag.checkRowIntegrity().isValid());

    const PlannerEventsCompanion event{.title = QStringLiteral("Exam")};
    // title is missing from the list because it was given. The names are field names such as
    // startAt, not column names such as start_at.
    EXPECT_EQ(failedFields(event.checkRowIntegrity(true), IntegrityReason::requiredValueMissing),
              QStringList({"id", "kind", "startAt", "endAt", "createdAt"}));
    EXPECT_EQ(event.checkRowIntegrity(true).describe(),
              "id: required value missing; kind: required value missing; startAt: required value missing; "
              "endAt: required value missing; createdAt: required value missing");

    // Defaults, NULL-able columns and the row-id key may be left out.
    EXPECT_TRUE(StrokesCompanion::insert("s", "p", 0, "pen", 1, 2.0, QByteArray()).checkRowIntegrity(true).isValid());
    EXPECT_TRUE(SharedOutboxCompanion::insert("n", "stroke", "s", "upsert").checkRowIntegrity(true).isValid());
    // Rows offer the same check as companions. The extra parentheses keep the preprocessor from
    // splitting the macro argument at the commas inside the braces.
    EXPECT_TRUE(
        (PlannerOutboxRow{.entity = "task", .entityId = "k", .op = "upsert"}.checkRowIntegrity(true).isValid()));
    EXPECT_TRUE(NotebooksCompanion{.updatedAt = QDateTime::currentDateTime()}.checkRowIntegrity().isValid());
    EXPECT_TRUE(FoldersCompanion{}.checkRowIntegrity().isValid());
    // A complete row passes whatever its optional fields hold.
    EXPECT_TRUE((FolderRow{.id = "f", .name = "n"}.checkRowIntegrity(true).isValid()));
}

TEST(IntegrityCheck, ANullForANotNullColumnFailsEvenWithADefault)
{
    const TableDef& strokes = appTable("strokes");
    // Two entries are NULL, but only pen_type is reported, since the rowid entry is skipped. The
    // other stroke columns are missing altogether, which is no failure when forInsert is false.
    const ColumnValues values{{"id", "s"}, {"pen_type", SqlValue()}, {"line_style", "solid"}, {"rowid", SqlValue()}};
    const VerificationOutcome outcome = checkColumnValues(strokes, StrokeRow::fieldNames, values, /*forInsert=*/false);
    // An assertion rather than an expectation, because the next line indexes the first failure.
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0], (IntegrityFailure{"penType", IntegrityReason::nullForNotNull}));
}

TEST(IntegrityCheck, RequiredColumnsFollowFromTheTableDescription)
{
    // Lists the required columns of a table under their SQL names, in the order the description
    // declares them.
    const auto required = [](const char* table) {
        QStringList names;
        const TableDef& def = appTable(table);
        for (const auto& column : def.columns) {
            if (requiredWhenInserting(def, column))
                names << QLatin1String(column.name);
        }
        return names;
    };
    // An empty list means that each column can be omitted: it is NULL-able, has a default, or is
    // the single INTEGER key.
    EXPECT_EQ(required("planner_sync"), QStringList());
    EXPECT_EQ(required("planner_outbox"), QStringList({"entity", "entity_id", "op"}));
    EXPECT_EQ(required("pages"), QStringList({"id", "notebook_id", "page_index", "background"}));
    EXPECT_EQ(required("shared_outbox"), QStringList({"notebook_id", "entity", "entity_id", "op"}));
    EXPECT_EQ(required("shared_comments"),
              QStringList({"id", "notebook_id", "page_id", "member_id", "author", "body", "created_at"}));
    EXPECT_EQ(required("recording_segments"), QStringList({"recording_id", "seq", "path"}));
}

} // namespace
} // namespace brivane
