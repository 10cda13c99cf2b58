// Row classes on their own: reading under a prefix, conversions and their failures, column
// values, equality and hash (bytes by content, NaN and -0.0), text forms and copyPageRow.

#include "app/core/rows/rows.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>
#include <unordered_set>

namespace brivane {
namespace {

// Builds one-row results by hand and reads them through the row classes, then checks the way back:
// column values, equality, hashes and text forms. No database is involved, so each stored value,
// including NULLs, wrong kinds and out-of-range numbers, is chosen by the test. The folder, stroke
// and page helpers return a fresh row on each call, which lets a test alter one field and compare
// the result with an untouched row.
SqlRows oneRow(QStringList columns, std::vector<SqlValue> values)
{
    return SqlRows(std::move(columns), std::move(values));
}

QStringList columnNames(const ColumnValues& values)
{
    QStringList names;
    for (const auto& value : values)
        names << QLatin1String(value.column);
    return names;
}

// parentId and colorArgb stay empty, which the tests of omitted columns and of null in text forms
// rely on.
FolderRow folder()
{
    return FolderRow{.id = "f1", .name = "Physics", .createdAt = QDateTime::fromSecsSinceEpoch(100)};
}

StrokeRow stroke(QByteArray points)
{
    return StrokeRow{.id = "s1",
                     .pageId = "p1",
                     .zIndex = 3,
                     .tool = "pen",
                     .colorArgb = 0xff000000,
                     .baseWidth = 2.5,
                     .points = std::move(points),
                     .penType = "fountain",
                     .lineStyle = "solid"};
}

// Every field is set, so a copy that loses any one of them no longer equals its source.
PageRow page()
{
    return PageRow{.id = "p1",
                   .notebookId = "n1",
                   .pageIndex = 2,
                   .background = "pdf",
                   .backgroundAssetId = "a1",
                   .backgroundPageNumber = 4,
                   .width = 595.0,
                   .height = 842.0};
}

TEST(RowReading, LooksColumnsUpByNameWithOrWithoutTablePrefix)
{
    // The columns stand in a different order from the fields of FolderRow, so a read by position
    // would mix up the values.
    const auto plain =
        oneRow({"color_argb", "created_at", "parent_id", "name", "id"}, {SqlValue(), 60, SqlValue(), "Physics", "f1"});
    const FolderRow read = FolderRow::read(plain[0]);
    EXPECT_EQ(read.id, "f1");
    EXPECT_EQ(read.name, "Physics");
    EXPECT_EQ(read.parentId, std::nullopt);
    EXPECT_EQ(read.colorArgb, std::nullopt);
    EXPECT_EQ(read.createdAt, QDateTime::fromSecsSinceEpoch(60));

    // The plain id and name columns at the end are decoys: a lookup that ignored the prefix would
    // yield "other" and "Other".
    const auto joined = oneRow(
        {"folders.id", "folders.name", "folders.parent_id", "folders.created_at", "folders.color_argb", "id", "name"},
        {"f2", "Maths", "f1", 0, 0xff00ff00, "other", "Other"});
    const FolderRow prefixed = FolderRow::read(joined[0], u"folders");
    EXPECT_EQ(prefixed.id, "f2");
    EXPECT_EQ(prefixed.parentId, "f1");
    EXPECT_EQ(prefixed.colorArgb, 0xff00ff00);
    EXPECT_EQ(prefixed.createdAt, QDateTime::fromSecsSinceEpoch(0));
    // Date-times compare by instant, so the equality above would hold in any zone; the local time
    // spec needs its own check.
    EXPECT_EQ(prefixed.createdAt.timeSpec(), Qt::LocalTime);
}

TEST(RowReading, ANullOrMissingRequiredColumnFailsTheRead)
{
    const auto nullName = oneRow({"id", "name", "created_at"}, {"f1", SqlValue(), 0});
    try {
        FolderRow::read(nullName[0]);
        FAIL() << "read a NULL name";
    } catch (const RowReadException& e) {
        EXPECT_EQ(e.kind(), RowReadFailure::nullValue);
        EXPECT_TRUE(e.message().contains("name"));
    }
    // created_at is not in the result at all. A missing key reads as NULL, so a NOT NULL column
    // fails just as it does for a stored NULL.
    const auto missing = oneRow({"id", "name"}, {"f1", "Physics"});
    EXPECT_THROW(FolderRow::read(missing[0]), RowReadException);
    // Under a prefix, unprefixed columns do not count.
    const auto unprefixed = oneRow({"id", "name", "created_at"}, {"f1", "Physics", 0});
    EXPECT_THROW(FolderRow::read(unprefixed[0], u"folders"), RowReadException);
}

TEST(RowReading, ConvertsEachValueByTheKindOfItsColumn)
{
    struct Case {
        SqlValue value;
        bool bold;
    };
    // Any number but 0 is true, so 2 and -1 must both read as true, not only 1.
    for (const Case& c : {Case{2, true}, Case{-1, true}, Case{0, false}}) {
        const auto rows =
            oneRow({"id", "page_id", "x", "y", "width", "body", "font", "font_size", "color_argb", "bold"},
                   {"t", "p", 1, 2.5, 3, "b", "sans", 12, 7, c.value});
        const PageTextRow row = PageTextRow::read(rows[0]);
        EXPECT_EQ(row.bold, c.bold) << c.value.debugText().toStdString();
        EXPECT_EQ(row.x, 1.0); // an integer read as a real
    }

    // Integers: reals truncate toward zero, text parses.
    const auto mark = [](SqlValue atMs) { return oneRow({"id", "recording_id", "at_ms"}, {"m", "r", atMs}); };
    EXPECT_EQ(RecordingMarkRow::read(mark(2.9)[0]).atMs, 2);
    // Truncation goes toward zero: -2.9 gives -2, where rounding down would give -3.
    EXPECT_EQ(RecordingMarkRow::read(mark(-2.9)[0]).atMs, -2);
    EXPECT_EQ(RecordingMarkRow::read(mark("42")[0]).atMs, 42);
    // Infinity is a real but has no integer value, so it must be refused like unparsable text
    // instead of being cast.
    for (const SqlValue& bad : {SqlValue("soon"), SqlValue(std::numeric_limits<double>::infinity())}) {
        try {
            RecordingMarkRow::read(mark(bad)[0]);
            // Records the failure without leaving the test, so the remaining bad value is still
            // tried.
            ADD_FAILURE() << "read " << bad.debugText().toStdString();
        } catch (const RowReadException& e) {
            EXPECT_EQ(e.kind(), RowReadFailure::badValue);
        }
    }

    // Text for a real column is no number.
    const auto image = [](SqlValue x) {
        return oneRow({"id", "page_id", "asset_id", "x", "y", "width", "height", "z_index"},
                      {"i", "p", "a", x, 0, 1, 1, 0});
    };
    EXPECT_THROW(PageImageRow::read(image("left")[0]), RowReadException);

    // Date-times: whole seconds within 100,000,000 days of the epoch.
    const auto tag = [](SqlValue at) {
        return oneRow({"id", "title", "created_at", "duration_ms", "status"}, {"r", "t", at, 0, "saved"});
    };
    EXPECT_EQ(RecordingRow::read(tag(-1)[0]).createdAt, QDateTime::fromMSecsSinceEpoch(-1000));
    // The limit itself is accepted and one second more is refused. 8,640,000,000,000 seconds
    // divided by 86,400 seconds a day gives exactly 100,000,000 days.
    EXPECT_EQ(RecordingRow::read(tag(kMaxDateTimeSeconds)[0]).createdAt.toSecsSinceEpoch(), kMaxDateTimeSeconds);
    EXPECT_THROW(RecordingRow::read(tag(kMaxDateTimeSeconds + 1)[0]), RowReadException);

    // Bytes from text take the low 8 bits of each UTF-16 unit; text from an integer its digits.
    const auto version = oneRow({"id", "notebook_id", "created_at", "page_count", "stroke_count", "hash", "data"},
                                {12, "n", 0, 1, 2, "h", QString(QChar(0x141)) + "A"});
    const NotebookVersionRow v = NotebookVersionRow::read(version[0]);
    EXPECT_EQ(v.id, "12");
    // The unit 0x141 keeps only its low byte 0x41, which is also the code of "A", so both
    // characters give the same byte.
    EXPECT_EQ(v.data, QByteArray("\x41\x41", 2));
}

TEST(RowColumnValues, LeaveOutEmptyOptionalFieldsInColumnOrder)
{
    EXPECT_EQ(columnNames(folder().toColumnValues()), QStringList({"id", "name", "created_at"}));
    FolderRow coloured = folder();
    coloured.colorArgb = 0xff112233;
    const ColumnValues values = coloured.toColumnValues();
    EXPECT_EQ(columnNames(values), QStringList({"id", "name", "created_at", "color_argb"}));
    // Index 2 is created_at because the empty parent_id is left out, not written as NULL; with a
    // parent set, the later columns would move up by one.
    EXPECT_EQ(values[2].value, SqlValue(100));
    EXPECT_EQ(columnNames(TagRow{.id = "t", .name = "n"}.toColumnValues()), QStringList({"id", "name"}));

    // Date-times bind as seconds truncated toward zero; booleans as 0/1.
    const RecordingRow before{
        .id = "r", .title = "t", .createdAt = QDateTime::fromMSecsSinceEpoch(-1500), .status = "saved"};
    // -1500 ms is -1.5 s and binds as -1. Rounding down would give -2.
    EXPECT_EQ(before.toColumnValues()[2].value, SqlValue(-1));
    const RecordingSegmentRow segment{.recordingId = "r", .seq = 1, .path = "a", .transcribed = true};
    // This row has no optional fields, so transcribed sits at index 4, after recording_id, seq,
    // path and duration_ms.
    EXPECT_EQ(segment.toColumnValues()[4].value, SqlValue(1));
}

TEST(RowEquality, ComparesBytesByContentAndHashesThemAlike)
{
    QByteArray a("\x01\x02\x03", 3);
    QByteArray b;
    b.append('\x01').append('\x02').append('\x03'); // another buffer, the same bytes
    // Guards the test itself: if both arrays shared one buffer, a comparison by pointer would pass
    // as well and the checks below would prove nothing about content.
    ASSERT_NE(a.constData(), b.constData());
    EXPECT_EQ(stroke(a), stroke(b));
    EXPECT_EQ(qHash(stroke(a)), qHash(stroke(b)));
    EXPECT_EQ(std::hash<StrokeRow>{}(stroke(a)), std::hash<StrokeRow>{}(stroke(b)));
    EXPECT_NE(stroke(a), stroke(QByteArray("\x01\x02\x04", 3)));

    FolderRow other = folder();
    other.colorArgb = 5;
    EXPECT_NE(folder(), other);
    // Unequal rows may in general share a hash; this holds for these two fixed values and shows
    // that colorArgb takes part in the hash.
    EXPECT_NE(qHash(folder()), qHash(other));

    const QSet<FolderRow> set{folder(), folder(), other};
    // The two equal folders collapse into one entry, leaving that one and the coloured row.
    EXPECT_EQ(set.size(), 2);
    const std::unordered_set<StrokeRow> strokes{stroke(a), stroke(b)};
    EXPECT_EQ(strokes.size(), 1u);
}

TEST(RowEquality, RealsCompareNumerically)
{
    PageRow nan = page();
    nan.width = std::nan("");
    const PageRow copy = nan;
    // NaN equals nothing, itself included, so a copied row with a NaN width is unequal to its
    // source. Comparing a row object with itself, as in the next line, still gives true.
    EXPECT_FALSE(nan == copy);
    EXPECT_TRUE(nan == nan); // the very same value

    PageRow negativeZero = page();
    negativeZero.height = -0.0;
    PageRow positiveZero = page();
    positiveZero.height = 0.0;
    EXPECT_EQ(negativeZero, positiveZero);
    // Since -0.0 == 0.0 makes the rows equal, their hashes have to match too, although the two
    // zeros differ in their bits. Otherwise equal rows could both end up in one hash set.
    EXPECT_EQ(qHash(negativeZero), qHash(positiveZero));

    // Date-times compare by instant, whatever zone expresses them.
    FolderRow utc = folder();
    utc.createdAt = utc.createdAt.toUTC();
    EXPECT_EQ(utc, folder());
    EXPECT_EQ(qHash(utc), qHash(folder()));
}

TEST(RowEquality, FullTextRowsHashAsTheirOneText)
{
    // The hash of a one-field row is that of its text with the caller's seed passed straight
    // through, without a combining step.
    EXPECT_EQ(qHash(PageTextFt{.body = "hello"}, 7), qHash(QStringLiteral("hello"), 7));
    EXPECT_EQ(TranscriptFt{.content = "a"}, TranscriptFt{.content = "a"});
}

TEST(RowTextForm, PrintsClassFieldsAndValues)
{
    EXPECT_EQ((TagRow{.id = "a1", .name = "Physics"}.toString()), "TagRow(id: a1, name: Physics)");

    const QString text = folder().toString();
    // Only the start and end are compared, because the date between them is printed in local time
    // and varies with the machine's zone.
    EXPECT_TRUE(text.startsWith("FolderRow(id: f1, name: Physics, parentId: null, createdAt: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(", colorArgb: null)")) << text.toStdString();

    // Built from local parts, so the printed date and time are the same whatever zone the test
    // runs in.
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9));
    const FolderRow dated{.id = "f", .name = "n", .createdAt = local};
    EXPECT_TRUE(dated.toString().contains("createdAt: 2024-03-05 14:07:09.000,"));

    EXPECT_EQ(page().toString(),
              "PageRow(id: p1, notebookId: n1, pageIndex: 2, background: pdf, backgroundAssetId: a1, "
              "backgroundPageNumber: 4, width: 595.0, height: 842.0)");
    // The explicit length keeps the leading zero byte, which would otherwise end the literal.
    // Bytes print unsigned, so 0xff appears as 255 and not -1.
    EXPECT_TRUE(stroke(QByteArray("\x00\x11\xff", 3)).toString().contains("points: [0, 17, 255],"));
    EXPECT_TRUE(stroke(QByteArray()).toString().contains("points: [],"));
    EXPECT_EQ(realText(0.1), "0.1");
    EXPECT_EQ(realText(-2.0), "-2.0");
    // enabled and applying are integers in this class and print as 0, while the boolean
    // transcribed below prints as false.
    EXPECT_TRUE(PlannerSyncData{.id = 1}.toString() == "PlannerSyncData(id: 1, enabled: 0, applying: 0, rev: 0)");
    EXPECT_EQ((RecordingSegmentRow{.recordingId = "r", .path = "p"}.toString()),
              "RecordingSegmentRow(recordingId: r, seq: 0, path: p, durationMs: 0, transcribed: false)");
}

TEST(CopyPageRow, ChangesOnlyTheNotebookAndThePresentBackgroundAsset)
{
    const PageRow source = page();

    // The two parameters treat null differently: an empty notebook id means keep the current one,
    // while a present null asset clears the field.
    const PageRow cleared = copyPageRow(source, std::nullopt, Value<std::optional<QString>>(std::nullopt));
    EXPECT_EQ(cleared.backgroundAssetId, std::nullopt);
    EXPECT_EQ(cleared.notebookId, "n1");

    // The asset argument is omitted and defaults to an absent slot, so "a1" survives the change of
    // notebook.
    const PageRow kept = copyPageRow(source, QStringLiteral("n2"));
    EXPECT_EQ(kept.backgroundAssetId, "a1");
    EXPECT_EQ(kept.notebookId, "n2");

    const PageRow replaced = copyPageRow(source, std::nullopt, Value<std::optional<QString>>(QStringLiteral("a2")));
    EXPECT_EQ(replaced.backgroundAssetId, "a2");
    // Comparing with a full copy that differs in one field catches an unintended change in any
    // other field.
    PageRow expected = source;
    expected.backgroundAssetId = "a2";
    EXPECT_EQ(replaced, expected); // id, index, background, page number and size unchanged
}

} // namespace
} // namespace brivane
